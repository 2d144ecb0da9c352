// SaveFile: replaces a file with new contents at once, or leaves it as it was. Every file
// the program writes goes through here: pictures, ini files, the registry.
//
// The new contents are written beside the file and renamed into its place only once all of
// them are on disk. QSaveFile does the writing aside and the rename, but it is not trusted
// alone: Qt 6.4 lets a write that takes fewer bytes than it was given (a full disk, a file
// size limit) pass without an error, and writers that ignore the count, as Qt's SVG writer
// does, then get a cut file committed. So every short write is noted, and before the
// rename the file is flushed, its size on disk is compared with the bytes written, and it
// is synced; any failure discards it.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// The streaming form, for writers that produce a file piece by piece: Open, write through
// Device, Commit. What is not committed is discarded when the object goes, so the old file
// stays on every early return.
class TSaveFile {
 public:
  explicit TSaveFile(const QString& Path);

  // False, with the reason in Error, when the file cannot be written aside.
  bool Open();
  // Written front to back: the bytes written are the size the file must have on disk.
  QIODevice& Device() { return file_; }
  // True when the new contents took the file's place; else Error says why, the old stays.
  bool Commit();
  const QString& Error() const { return error_; }

 private:
  class TShortWriteNoting final : public QSaveFile {
   public:
    using QSaveFile::QSaveFile;
    bool ShortWrite = false;

   protected:
    qint64 writeData(const char* Data, qint64 Length) override;
  };

  TShortWriteNoting file_;
  QString error_;
};

// The whole contents at once. False, with the reason in Error, when the file could not be
// replaced; the old one stays.
bool SaveFileAtomically(const QString& Path, const QByteArray& Bytes, QString& Error);
