// MemIniFile: an ini file held in memory, read whole when it is opened and written whole
// on request, under the settings store's ini-file back end.
//
// It keeps the common INI layout exactly rather than any library's dialect: lines are
// trimmed of blanks and control characters; empty lines and ";" comments are skipped;
// "[name]" opens a section, and a second header of a section that exists already opens
// nothing (its lines are dropped); "name=value" splits at the first "=", both halves
// trimmed; a line without "=" is an entry with that name and no value (it is written back
// as the bare name); lines before the first header are dropped. Section and entry names
// compare without regard to case. Written: per section "[name]", its entries, an empty line.
//
// Encoding: a byte-order mark (UTF-8, UTF-16 LE or BE) is kept on writing; a file without
// one is read as UTF-8 when valid, else Windows-1252, and written as UTF-8. Lines end at
// LF on writing. A file that exists but cannot be read gives an empty store and is never
// overwritten, so a passing fault cannot wipe a user's settings.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A file that cannot be written; the old file, if any, is left as it was.
class EFCreateError : public std::runtime_error {
 public:
  EFCreateError(const QString& FileName, const QString& Reason);
  QString Message() const { return QString::fromUtf8(what()); }
};

class TMemIniFile {
 public:
  explicit TMemIniFile(const QString& FileName);

  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Name) const;
  // The value of the first entry Name, or Default when there is none.
  QString ReadString(const QString& Section, const QString& Name, const QString& Default) const;
  // Replaces the value of the first entry Name, or appends one (and the section).
  void WriteString(const QString& Section, const QString& Name, const QString& Value);
  QStringList SectionNames() const;
  // The entries of Section as lines name=value; an entry without value as its bare name.
  QStringList SectionValues(const QString& Section) const;
  void EraseSection(const QString& Section);
  void Clear();

  // Any write, erased section or clear since the file was read.
  bool Modified() const { return fModified; }
  // Replaces the file atomically; raises EFCreateError when it cannot.
  void UpdateFile();

 private:
  enum class tEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };
  struct tEntry {
    QString Name;
    QString Value;
    bool HasValue = true;
  };
  struct tSection {
    QString Name;
    std::vector<tEntry> Entries;
  };

  void Load();
  const tSection* FindSection(const QString& Name) const;
  QByteArray Encode() const;

  QString fFileName;
  std::vector<tSection> fSections;
  tEncoding fEncoding = tEncoding::Utf8;
  bool fUnreadable = false;
  bool fModified = false;
};
