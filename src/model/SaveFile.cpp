/*
 * Writes through a QSaveFile that remembers short writes, and lets it rename the result into place
 * only after Commit has checked that flag, the flushed size and the sync.
 */
#include "model/SaveFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static QString Incomplete() { return QStringLiteral("The file could not be written completely."); }

// Qt's reason, or ours where it has none: a write cut short sets no system error, and Qt
// then reports its text for no error at all.
static QString ReasonOf(const QFileDevice& File) {
  const bool none =
      File.error() == QFileDevice::NoError || File.errorString() == QFile().errorString();
  return none ? Incomplete() : File.errorString();
}

qint64 TSaveFile::TShortWriteNoting::writeData(const char* Data, qint64 Length) {
  const qint64 written = QSaveFile::writeData(Data, Length);
  // Stays set once a write fell short, even if later ones succeed; a failed write, returning -1,
  // counts too.
  ShortWrite |= written != Length;
  return written;
}

TSaveFile::TSaveFile(const QString& Path) : file_(Path) {}

bool TSaveFile::Open() {
  if (file_.open(QIODevice::WriteOnly)) return true;
  error_ = file_.errorString();
  return false;
}

bool TSaveFile::Commit() {
  if (!file_.isOpen()) return false;  // Error says why Open failed
  const qint64 written = file_.pos();
  struct stat st {};
  // The flush comes before fstat, since bytes still in Qt's buffer are missing from st_size: with
  // 10000 written and 8192 on disk the sizes would differ.
  if (file_.ShortWrite || !file_.flush() || file_.error() != QFileDevice::NoError ||
      fstat(file_.handle(), &st) != 0 || st.st_size != written) {
    error_ = ReasonOf(file_);
    file_.cancelWriting();
    return false;
  }
  if (fsync(file_.handle()) != 0) {
    // errno is read before cancelWriting, whose own system calls could change it.
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    file_.cancelWriting();
    return false;
  }
  if (!file_.commit()) {
    error_ = file_.errorString();
    return false;
  }
  return true;
}

bool SaveFileAtomically(const QString& Path, const QByteArray& Bytes, QString& Error) {
  TSaveFile f(Path);
  if (!f.Open()) {
    Error = f.Error();
    return false;
  }
  const bool whole = f.Device().write(Bytes) == Bytes.size();
  if (whole && f.Commit()) return true;
  // After a short write Commit was not called, so f holds no reason of its own.
  Error = whole ? f.Error() : Incomplete();
  return false;
}
