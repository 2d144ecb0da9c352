// SaveFile: replaces a file with new contents at once, or leaves it as it was.
//
// QSaveFile writes beside the file and renames on success. It is not trusted alone: Qt 6.4
// counts a short write (a full disk, a file size limit) as a whole one and commits the cut
// file, so the size on disk is checked before the rename.
#pragma once

#include <QByteArray>
#include <QString>

// False, with the reason in Error, when the file could not be replaced; the old one stays.
bool SaveFileAtomically(const QString& Path, const QByteArray& Bytes, QString& Error);
