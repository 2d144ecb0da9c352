// uRecentFiles: the six source files opened last, newest first, for the File menu. The list
// lives in DataDir + "Recent.ini" (section "Recent", keys "File0" to "File5"), written at every
// open so that the next run offers the same files; one file appears once, under whichever
// name reached it last, and files that no longer exist are left out.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

class QAction;

constexpr int RecentCount = 6;
using tRecentItems = std::array<QAction*, RecentCount>;

class TRecentFiles {
 public:
  // Reads the stored list; a missing or unreadable file gives an empty one.
  void Load();
  // Puts Path (made absolute) first and stores the list; false when Recent.ini could not be
  // written (the list in memory is right all the same).
  bool Add(const QString& Path);
  // The files that exist now, newest first.
  QStringList Files() const;

  // Fills the six menu entries: one per file with "&1 " and the path as caption and the path
  // as hint (status tip); the others and the separator after them hidden and disabled.
  void ShowIn(const tRecentItems& Items, QAction* Separator) const;

 private:
  QStringList files_;
};
