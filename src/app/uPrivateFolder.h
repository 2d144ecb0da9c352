// uPrivateFolder: a folder below the system's temporary folder that only the current user
// can enter (mode 0700, owned by the user), for files that no other user of the machine may
// read, replace or point elsewhere by a link — the copy of the clipboard text that is opened
// as a source.
#pragma once

#include <QString>
#include <stdexcept>

class EPrivateFolder : public std::runtime_error {
 public:
  explicit EPrivateFolder(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// The folder's path, made when missing. Throws EPrivateFolder when it cannot be made, or when
// what stands there is no directory of this user's that others cannot enter.
QString PrivateTempFolder();
