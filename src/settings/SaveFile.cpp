/*
 * Every step up to commit() fills Error and returns false on failure, and commit() alone renames
 * the temporary file over Path.
 */
#include "settings/SaveFile.h"

#include <QSaveFile>
#include <sys/stat.h>

bool SaveFileAtomically(const QString& Path, const QByteArray& Bytes, QString& Error) {
  QSaveFile f(Path);
  if (!f.open(QIODevice::WriteOnly)) {
    Error = f.errorString();
    return false;
  }
  struct stat st {};
  // flush() has to precede fstat(), because bytes still in Qt's buffer would be missing from
  // st_size.
  const bool complete = f.write(Bytes) == Bytes.size() && f.flush() &&
                        fstat(f.handle(), &st) == 0 && st.st_size == Bytes.size();
  if (!complete) {
    Error = QStringLiteral("The file could not be written completely.");
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    Error = f.errorString();
    return false;
  }
  return true;
}
