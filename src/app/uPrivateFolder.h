// uPrivateFolder: a folder that only the user can enter, for files other users must neither
// read nor replace: the host link's socket, the clipboard copy. The folder is made with mode
// 0700, or, when it exists, accepted only as a real folder (no symbolic link) of the user's
// own, whose mode is then tightened to 0700.
#pragma once

#include <QString>
#include <stdexcept>
#include <sys/types.h>

class EPrivateFolder : public std::runtime_error {
 public:
  explicit EPrivateFolder(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// "<base>/korvo-<uid>", base being XDG_RUNTIME_DIR when it is set, else the system's
// temporary folder. Nothing is made.
QString PrivateFolderPath();

// Makes Path private to Owner (see above); false, with nothing changed, when it cannot be
// made or belongs to someone else.
bool MakePrivateFolder(const QString& Path, uid_t Owner);

// PrivateFolderPath made private to the user; throws EPrivateFolder when it cannot be.
QString PrivateFolder();
