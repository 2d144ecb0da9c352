/*
 * Names, creates and checks the per-user folder. PrivateFolder joins the steps and turns a refusal
 * into an exception.
 */
#include "app/uPrivateFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString PrivateFolderPath() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A relative base would depend on the current directory, so it is passed over.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::tempPath();
  return QDir::cleanPath(base) + QStringLiteral("/korvo-") + QString::number(getuid());
}

bool MakePrivateFolder(const QString& Path, uid_t Owner) {
  const QByteArray path = QFile::encodeName(Path);
  // An existing path is no failure yet; the checks below decide on it.
  if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) return false;
  // Examined without following a link, so a link planted in a shared folder is refused.
  struct stat st {};
  if (lstat(path.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != Owner) return false;
  // The mask includes the setuid, setgid and sticky bits. A new folder can need the chmod too,
  // when the umask took away owner bits.
  if ((st.st_mode & 07777) != S_IRWXU && chmod(path.constData(), S_IRWXU) != 0) return false;
  return true;
}

QString PrivateFolder() {
  const QString path = PrivateFolderPath();
  if (!MakePrivateFolder(path, getuid()))
    throw EPrivateFolder(
        QStringLiteral("The folder \"%1\" cannot be made a private folder of this user").arg(path));
  return path;
}
