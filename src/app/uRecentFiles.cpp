/*
 * Keeps the recent list in memory and mirrors it in an ini file. Load and Add both filter through
 * Files(), so entries whose file has vanished drop out for good, while ShowIn filters again just
 * for display. Add rewrites the whole section each time.
 */
#include "app/uRecentFiles.h"

#include "settings/IniReg.h"
#include "settings/UtilitiesDx.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Section = QStringLiteral("Recent");

QString RecentIni() { return DataDir + QStringLiteral("Recent.ini"); }
QString Key(int i) { return QStringLiteral("File%1").arg(i); }

// Two names of one file (a link, "..") are the same entry.
QString Identity(const QString& Path) {
  // canonicalFilePath is empty for a file that does not exist; the path itself then serves as
  // identity.
  const QString canonical = QFileInfo(Path).canonicalFilePath();
  return canonical.isEmpty() ? Path : canonical;
}

}  // namespace

void TRecentFiles::Load() {
  files_.clear();
  TIniReg ini;
  ini.Create(RecentIni());
  ini.OpenKeyReadOnly(Section);
  for (int i = 0; i < RecentCount; ++i) {
    const QString f = ini.Read(Key(i), QString());
    if (!f.isEmpty()) files_ << f;
  }
  ini.Free();  // nothing changed: writes nothing
  files_ = Files();
}

bool TRecentFiles::Add(const QString& Path) {
  const QString path = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
  const QString id = Identity(path);
  QStringList next{path};
  // With A to F stored, adding C gives C, A, B, D, E, F; adding G instead drops F.
  for (const QString& f : Files())
    if (Identity(f) != id && next.size() < RecentCount) next << f;
  files_ = next;

  TIniReg ini;
  ini.Create(RecentIni());
  // The old section goes first, so that a shorter list leaves no stale keys behind.
  ini.DeleteKey(Section);
  ini.OpenKey(Section, true);
  for (int i = 0; i < files_.size(); ++i) ini.Write(Key(i), files_[i]);
  // A write failure shows up only here, when Free throws; files_ is already updated by then.
  try {
    ini.Free();
  } catch (const EFCreateError&) {
    return false;
  }
  return true;
}

QStringList TRecentFiles::Files() const {
  QStringList existing;
  for (const QString& f : files_)
    if (QFileInfo(f).isFile()) existing << f;
  return existing;
}

void TRecentFiles::ShowIn(const tRecentItems& Items, QAction* Separator) const {
  const QStringList files = Files();
  // All RecentCount actions are set each time, so entries left from a longer list are cleared and
  // hidden.
  for (int i = 0; i < RecentCount; ++i) {
    const bool used = i < files.size();
    const QString path = used ? files[i] : QString();
    const QString caption = QString(path).replace(u'&', QStringLiteral("&&"));  // no accelerator
    Items[i]->setText(used ? QStringLiteral("&%1 ").arg(i + 1) + caption : QString());
    Items[i]->setStatusTip(path);
    Items[i]->setVisible(used);
    Items[i]->setEnabled(used);
  }
  Separator->setVisible(!files.isEmpty());
  Separator->setEnabled(!files.isEmpty());
}
