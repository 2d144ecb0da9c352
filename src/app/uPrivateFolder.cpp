#include "app/uPrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString PrivateTempFolder() {
  const QString path = QDir::tempPath() + QStringLiteral("/korvo-") + QString::number(getuid());
  const QByteArray native = QFile::encodeName(path);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    throw EPrivateFolder(QStringLiteral("Cannot make the folder \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  // lstat: a link planted in place of the folder must not be followed.
  struct stat st {};
  if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    throw EPrivateFolder(
        QStringLiteral("The folder \"%1\" is not a private folder of this user").arg(path));
  return path;
}
