/*
 * Parses an ini file into sections and entries in memory, answers reads and writes from there, and
 * puts the whole store back on UpdateFile. The constructor runs Load once, so a later change of
 * the file by another program is not seen and UpdateFile would overwrite it. Load also records the
 * byte-order mark for Encode and whether reading failed, which makes UpdateFile refuse. Sections
 * and entries are vectors searched from the front, so file order is kept and the first match wins.
 */
#include "settings/MemIniFile.h"

#include "model/uSourceText.h"
#include "model/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

EFCreateError::EFCreateError(const QString& FileName, const QString& Reason)
    : std::runtime_error(
          QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Reason).toStdString()) {}

// Blanks and every control character, as the INI layout trims them.
static QString TrimIni(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= u' ') ++b;
  while (e > b && s[e - 1].unicode() <= u' ') --e;
  return s.mid(b, e - b).toString();
}

static bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

TMemIniFile::TMemIniFile(const QString& FileName) : fFileName(FileName) { Load(); }

void TMemIniFile::Load() {
  const QFileInfo info(fFileName);
  // A missing file is no fault: fUnreadable stays false, so UpdateFile may create it later.
  if (!info.exists()) return;
  QFile f(fFileName);
  if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
    fUnreadable = true;
    return;
  }
  const QByteArray bytes = f.readAll();
  // readAll can return part of the file before an error; parsing that part would let a later
  // UpdateFile cut the user's file down to it.
  if (f.error() != QFileDevice::NoError) {
    fUnreadable = true;
    return;
  }
  const auto starts = [&](std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
      if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    return true;
  };
  if (starts({0xEF, 0xBB, 0xBF}))
    fEncoding = tEncoding::Utf8Bom;
  else if (starts({0xFF, 0xFE}))
    fEncoding = tEncoding::Utf16LE;
  else if (starts({0xFE, 0xFF}))
    fEncoding = tEncoding::Utf16BE;

  // current points into fSections, which may move its elements when it grows; it stays valid
  // because each emplace_back here assigns it anew.
  tSection* current = nullptr;
  bool skipping = false;  // under a repeated header
  const tSourceLines lines = SplitSourceLines(bytes);
  tLineBuffer buffer;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = TrimIni(lines.Line(i, buffer));
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = TrimIni(QStringView(line).mid(1, line.size() - 2));
      // current still names the section before a repeated header, so only skipping keeps the lines
      // out of it: [A], x=1, [a], y=2 leaves A with x=1 alone.
      skipping = FindSection(name) != nullptr;
      if (!skipping) current = &fSections.emplace_back(tSection{name, {}});
      continue;
    }
    if (!current || skipping) continue;
    // Only the first = splits: a=b=c has eq 1 and gives the name a and the value b=c.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
      current->Entries.push_back({line, QString(), false});
    else
      current->Entries.push_back(
          {TrimIni(QStringView(line).left(eq)), TrimIni(QStringView(line).mid(eq + 1)), true});
  }
}

const TMemIniFile::tSection* TMemIniFile::FindSection(const QString& Name) const {
  for (const tSection& s : fSections)
    if (SameName(s.Name, Name)) return &s;
  return nullptr;
}

bool TMemIniFile::SectionExists(const QString& Section) const {
  return FindSection(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& Section, const QString& Name) const {
  const tSection* s = FindSection(Section);
  if (!s) return false;
  for (const tEntry& e : s->Entries)
    if (SameName(e.Name, Name)) return true;
  return false;
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Name,
                                const QString& Default) const {
  // An entry without = counts as found, so it gives its empty Value and not Default.
  if (const tSection* s = FindSection(Section))
    for (const tEntry& e : s->Entries)
      if (SameName(e.Name, Name)) return e.Value;
  return Default;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Name, const QString& Value) {
  fModified = true;
  auto* s = const_cast<tSection*>(FindSection(Section));
  if (!s) s = &fSections.emplace_back(tSection{Section, {}});
  for (tEntry& e : s->Entries)
    if (SameName(e.Name, Name)) {
      e.Value = Value;
      e.HasValue = true;
      return;
    }
  s->Entries.push_back({Name, Value, true});
}

QStringList TMemIniFile::SectionNames() const {
  QStringList names;
  for (const tSection& s : fSections) names.append(s.Name);
  return names;
}

QStringList TMemIniFile::SectionValues(const QString& Section) const {
  QStringList lines;
  if (const tSection* s = FindSection(Section))
    for (const tEntry& e : s->Entries) lines.append(e.HasValue ? e.Name + u'=' + e.Value : e.Name);
  return lines;
}

void TMemIniFile::EraseSection(const QString& Section) {
  const tSection* s = FindSection(Section);
  if (!s) return;
  // The vector is contiguous, so the pointer difference is the index: the third section gives 2.
  fSections.erase(fSections.begin() + (s - fSections.data()));
  fModified = true;
}

void TMemIniFile::Clear() {
  fSections.clear();
  fModified = true;
}

// A section Main with a=1 becomes three lines: [Main], a=1 and an empty one. Comments and dropped
// lines were not stored by Load, so they do not return.
QByteArray TMemIniFile::Encode() const {
  QString text;
  for (const tSection& s : fSections) {
    text += u'[' + s.Name + QStringLiteral("]\n");
    for (const tEntry& e : s.Entries)
      text += (e.HasValue ? e.Name + u'=' + e.Value : e.Name) + u'\n';
    text += u'\n';
  }
  switch (fEncoding) {
    case tEncoding::Utf8:
      return text.toUtf8();
    case tEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case tEncoding::Utf16LE:
    case tEncoding::Utf16BE: {
      QStringEncoder enc(
          fEncoding == tEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
          QStringConverter::Flag::WriteBom);
      return enc.encode(text);
    }
  }
  return {};
}

void TMemIniFile::UpdateFile() {
  // After a failed Load the store lacks what the file holds, so this test must come before the
  // save.
  if (fUnreadable)
    throw EFCreateError(
        fFileName, QStringLiteral("The existing file could not be read and is left unchanged."));
  QString error;
  if (!SaveFileAtomically(fFileName, Encode(), error)) throw EFCreateError(fFileName, error);
}
