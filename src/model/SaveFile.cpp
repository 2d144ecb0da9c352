#include "model/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static QString Incomplete() { return QStringLiteral("The file could not be written completely."); }

qint64 TSaveFile::TShortWriteNoting::writeData(const char* Data, qint64 Length) {
  const qint64 written = QSaveFile::writeData(Data, Length);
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
  if (file_.ShortWrite || !file_.flush() || file_.error() != QFileDevice::NoError ||
      fstat(file_.handle(), &st) != 0 || st.st_size != written) {
    error_ = file_.error() != QFileDevice::NoError ? file_.errorString() : Incomplete();
    file_.cancelWriting();
    return false;
  }
  if (fsync(file_.handle()) != 0) {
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
  Error = whole ? f.Error() : Incomplete();
  return false;
}
