#include "render/ExportViews.h"

#include "view/uViewer.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Enough to keep every worker fed while the next view is painted, few enough that waiting
// display lists stay small beside the bands being encoded.
constexpr size_t MaxWaiting = 4;

struct tPictureJob {
  size_t Index = 0;  // in Save-all order
  QString Path;
  int32_t Height = 0;
  std::unique_ptr<TOffBitmap> Picture;
};

// The worker threads and the jobs and results between them and the painting thread, all
// behind one lock. Jobs are taken in the order they come, so the waiting ones are always
// the last of Save-all order.
class TPictureWriters {
 public:
  TPictureWriters(const tExportViewsOptions& Options, const TQtTextMetrics& Metrics,
                  const std::function<void(const tViewFile&)>& Report)
      : options_(Options),
        metrics_(Metrics),
        report_(Report),
        maxWorkers_(size_t(
            std::max(1, Options.Workers > 0 ? Options.Workers : QThread::idealThreadCount()))) {
    workers_.reserve(maxWorkers_);
  }

  // Pictures still waiting are dropped; those being written are finished.
  ~TPictureWriters() {
    {
      const std::lock_guard lock(mutex_);
      DropWaiting();
      closing_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  TPictureWriters(const TPictureWriters&) = delete;
  TPictureWriters& operator=(const TPictureWriters&) = delete;

  bool Failed() {
    const std::lock_guard lock(mutex_);
    return failed_;
  }

  // Hands the picture on as soon as fewer than MaxWaiting wait, reporting results meanwhile.
  // False, the picture dropped, when a file failed and failures stop the export.
  bool Add(const QString& Path, int32_t Height, std::unique_ptr<TOffBitmap> Picture) {
    std::unique_lock lock(mutex_);
    ReportUntil(lock, [&] { return waiting_.size() < MaxWaiting; });
    if (Stopped()) return false;
    tPictureJob job{results_.size(), Path, Height, std::move(Picture)};
    paths_.push_back(Path);
    results_.emplace_back();
    if (waiting_.size() >= size_t(idle_) && workers_.size() < maxWorkers_) StartWorker();
    if (workers_.empty()) {  // no thread to be had: this one writes
      lock.unlock();
      QString error = Write(job, metrics_);
      lock.lock();
      Done(job.Index, std::move(error));
      return !Stopped();
    }
    waiting_.push_back(std::move(job));
    jobReady_.notify_one();
    return true;
  }

  // Waits for the pictures handed on, or with DropWaitingOnes only for those being written,
  // and reports them.
  void Finish(bool DropWaitingOnes) {
    std::unique_lock lock(mutex_);
    if (DropWaitingOnes) DropWaiting();
    ReportUntil(lock, [&] { return reported_ == results_.size(); });
  }

 private:
  bool Stopped() const { return failed_ && options_.AfterFailure == tAfterFailure::Stop; }

  void StartWorker() {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Out of threads: those running go on alone.
    }
  }

  void DropWaiting() {
    results_.resize(results_.size() - waiting_.size());
    paths_.resize(results_.size());
    waiting_.clear();
  }

  QString Write(const tPictureJob& Job, const TQtTextMetrics& Metrics) const {
    try {
      return ExportPicture(*Job.Picture, Metrics, options_.Width, Job.Height, options_.Format,
                           Job.Path);
    } catch (const std::bad_alloc&) {
      return QStringLiteral("cannot write \"%1\": not enough memory for the picture").arg(Job.Path);
    }
  }

  void Done(size_t Index, QString Error) {
    failed_ = failed_ || !Error.isEmpty();
    results_[Index] = std::move(Error);
    if (Stopped()) DropWaiting();
    changed_.notify_one();
  }

  void Work() {
    const TQtTextMetrics metrics(metrics_.Family());  // fonts of this thread's own
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      jobReady_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      --idle_;
      if (waiting_.empty()) return;
      tPictureJob job = std::move(waiting_.front());
      waiting_.pop_front();
      changed_.notify_one();  // room for the next picture
      lock.unlock();
      QString error = Write(job, metrics);
      job.Picture.reset();
      lock.lock();
      Done(job.Index, std::move(error));
    }
  }

  // Reports the results that are next in Save-all order as they come, until Enough holds.
  template <typename Predicate>
  void ReportUntil(std::unique_lock<std::mutex>& Lock, Predicate Enough) {
    for (;;) {
      while (reported_ < results_.size() && results_[reported_].has_value()) {
        const tViewFile file{paths_[reported_], *results_[reported_]};
        ++reported_;
        Lock.unlock();
        report_(file);
        Lock.lock();
      }
      if (Enough()) return;
      changed_.wait(Lock);
    }
  }

  const tExportViewsOptions& options_;
  const TQtTextMetrics& metrics_;
  const std::function<void(const tViewFile&)>& report_;
  const size_t maxWorkers_;

  std::mutex mutex_;
  std::condition_variable jobReady_;  // the workers wait for jobs
  std::condition_variable changed_;   // the painting thread waits for room or results
  std::deque<tPictureJob> waiting_;
  std::vector<QString> paths_;                   // by job
  std::vector<std::optional<QString>> results_;  // by job: the error, once written or failed
  size_t reported_ = 0;
  int idle_ = 0;
  bool failed_ = false;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

QString PictureFilePath(const QString& Folder, const QString& Stem, tPictureFormat Format) {
  return QDir(Folder).filePath(Stem + u'.' + PictureExtension(Format));
}

bool ExportViews(const tExportViewsOptions& Options, const TQtTextMetrics& Metrics,
                 const std::function<void(const tViewFile&)>& Report) {
  TPictureWriters writers(Options, Metrics, Report);
  try {
    TViewer::ForEachViewPainted(
        Options.Width, [&](pBlockInfo, const QString& Stem, int32_t Height) {
          auto picture = std::make_unique<TOffBitmap>();
          OffBitmap.MoveDisplayListTo(*picture);
          return writers.Add(PictureFilePath(Options.Folder, Stem, Options.Format),
                             Height + RowsBelowDiagram, std::move(picture));
        });
  } catch (const std::bad_alloc&) {
    writers.Finish(true);
    throw EFatal(errOutOfMemory, QString());
  } catch (...) {
    writers.Finish(true);
    throw;
  }
  writers.Finish(false);
  return !writers.Failed();
}
