// uSideFile: the sub views the user made, remembered per source in a side file.
//
// A side file holds three lines per fixed sub view: the numbers of its first and its last
// block and its header. The numbers are those of blocks of the parse, never of views, since
// a parse of the same text numbers its blocks alike while every view made afterwards gets a
// new number; nested views find each other again by their blocks. The file lies beside the
// source ("Unit1.pas.korvo") or in the user's data folder behind a key made from the
// source's folder, is written aside and renamed into place (UTF-8, lines ended by CR LF),
// and is ignored when it is not newer than its source.
//
// No widgets: the window passes the check state of "Save Project-SubViews local" and its
// dialogs, and korvo-cli restores the sub views before it exports.
#pragma once

#include "app/IDialogs.h"

#include <QString>
#include <cstdint>
#include <stdexcept>

struct tSideFileState {
  bool SubViewsChanged = false;  // set by the commands that change what the side file stores
  // Blocks numbered from here on were made after the parse: views of the user, of the
  // painter and of "SubView Enter as". Set by every load, so that closing tells them apart.
  uint32_t ParsedBlocks = 0;
};
extern tSideFileState SideFile;

// The file-name prefix for the side files of Folder (absolute) in the user folder: every
// "/" becomes "_", and "_" is appended (/home/ann/src gives _home_ann_src_).
QString FolderKey(const QString& Folder);
// The side file of the current source (SourceDoc.Name and .Proc), whose folder is
// SourceFolder: beside the source, or in the user folder (DataDir).
QString SourceFolderSideFile(const QString& SourceFolder);
QString UserFolderSideFile(const QString& SourceFolder);

// The side file could be written neither beside the source nor in the user folder.
class ESideFile : public std::runtime_error {
 public:
  ESideFile(const QString& Path, const QString& Reason);
  QString Message() const { return QString::fromStdString(what()); }
};

// Stores the sub views of the current source if they changed, beside the source while
// SaveLocal is set (falling back to the user folder with a message) or in the user folder;
// a source without sub views of the user's loses its side file. Clears SaveLocal. Does
// nothing for a clipboard source or without a source. Throws ESideFile, with SaveLocal
// unchanged, when the user folder cannot be written either.
void FileClose(const QString& SourceFolder, bool& SaveLocal, IDialogs& Dialogs);
// Restores the sub views of the source just parsed from its side file and clears
// SideFile.SubViewsChanged; records that no longer fit the tree are skipped, and a
// malformed file is read up to its first bad record. Returns whether the side file lies
// beside the source, the new check state of "Save Project-SubViews local".
bool LoadSubViewFile(const QString& SourceFolder);
// Copies the user folder's side file beside the source, replacing one there; a failure
// leaves things as they were and is not reported.
void CopySideFileToSourceFolder(const QString& SourceFolder);
