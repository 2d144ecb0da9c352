/*
 * Keeps settings in one of three places behind a single interface: an in-memory ini file, or the
 * registry under current user or local machine. fRoot selects the place, and the methods ending in
 * At turn that choice into an encoding for each value type. Read and Write reach them for the key
 * set by OpenKey, ReadIn and WriteIn for a key named in the call. Multi-search walks the places
 * before a lookup and leaves fRoot on the one that matched. Create has to come first, because
 * nearly everything else starts with CheckRoot; Free writes a modified ini file back and makes
 * further calls throw.
 */
#include "settings/IniReg.h"

#include "model/uGlobalData.h"

#include <QLocale>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

static const QString DefaultMainKey = QStringLiteral("Software\\Kellerwerk\\");
static const QString WriteTestValue = QStringLiteral("WriteTest82346779283");

static ERegistryException Misuse(const char* Message) {
  return ERegistryException(QString::fromUtf8(Message));
}

// A signed decimal number, or a hexadecimal one after "$", "0x" or "0X". Hexadecimal digits
// fill the type's whole width and wrap into its signed range, so the colour $FF00000F reads
// back as the negative number it was written from.
template <typename T>
static std::optional<T> TextToInteger(QStringView s) {
  using U = std::make_unsigned_t<T>;
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  unsigned base = 10;
  if (s.mid(i).startsWith(u'$')) {
    base = 16;
    i += 1;
  } else if (s.mid(i).startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    i += 2;
  }
  // Empty text, a lone sign and a bare prefix such as "$" all end here and count as no number.
  if (i == s.size()) return std::nullopt;
  // A negative decimal may be one larger than a positive one: for int32_t the limits are
  // 2147483648 and 2147483647. Hexadecimal gets the full unsigned range, 4294967295.
  const uint64_t limit = base == 16 ? uint64_t(std::numeric_limits<U>::max())
                                    : uint64_t(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    unsigned d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return std::nullopt;
    // Tests v * base + d > limit without computing it, so v cannot overflow. With limit
    // 2147483647, v = 214748364 and d = 8, (limit - 8) / 10 is 214748363 and the digit is refused;
    // with the negative limit it is 214748364 and the digit passes.
    if (v > (limit - d) / base) return std::nullopt;
    v = v * base + d;
  }
  U u = U(v);
  // Negated as unsigned, since the smallest value has no positive counterpart: for int32_t,
  // 2147483648 negates to itself and converts to -2147483648.
  if (negative) u = U(U(0) - u);
  return T(u);
}

// Both "1.5" and "1,5" read as 1.5 whatever the locale: either is taken for the locale's
// decimal separator, also where that is neither (the Arabic one, for instance).
static std::optional<double> TextToDouble(QString s) {
  // Each dot and comma becomes a decimal separator, so grouped numbers are not understood: "1,234"
  // reads as 1.234, and "1.234,5" ends up with two separators and fails.
  const QLocale locale;
  const QString point = locale.decimalPoint();
  if (point == u".") {
    s.replace(u',', u'.');
  } else {
    s.replace(u'.', point);
    s.replace(u',', point);
  }
  bool ok = false;
  const double d = locale.toDouble(s, &ok);
  if (!ok) return std::nullopt;
  return d;
}

// Writes a point in any locale and rounds to twelve decimals: 0.1 becomes "0.100000000000".
// TextToDouble accepts that text under any locale.
static QString DoubleToText(double d) { return QString::number(d, 'f', 12); }

// Unlike the int32_t readers, which fall back to their default, malformed or out-of-range text
// throws here.
static int64_t TextToInt64(const QString& s) {
  if (const auto v = TextToInteger<int64_t>(s)) return *v;
  throw EConvertError(QStringLiteral("'%1' is not a valid Int64 value").arg(s));
}

// --- state ---

void TIniReg::CheckRoot() const {
  // Passes only between Create and Free. Callers run it before touching fRegistry, which Free
  // resets to null.
  if (fRoot != rootIniFile && fRoot != rootCurrentUser && fRoot != rootLocalMachine)
    throw Misuse("TIniReg: Root not defined");
}

void TIniReg::CheckKey(const QString& Name) {
  if (Name.isEmpty()) throw Misuse("TIniReg: Key missing");
}

// The ini file has no access rights of its own, so the registry object's mask is applied to it
// too. That is one reason fRegistry exists even when the ini file is in use.
void TIniReg::CheckIniAccess(uint32_t Bit) const {
  if (!(fRegistry->Access & Bit)) throw Misuse("TIniReg: Access not allowed");
}

// Tells the user and returns normally; the readers then carry on with the caller's default.
void TIniReg::BadDataType(const QString& ValueName) const {
  ShowMessage(QStringLiteral("TIniReg.Read: Bad DataType\r\nKeyName=") + fIniKey +
              QStringLiteral("\r\nValueName=") + ValueName);
}

void TIniReg::Create(const QString& IniFilename) {
  fRegistry = std::make_unique<TRegistry>(tRegRoot::CurrentUser);
  // A valid root must be in place before SetRootKey is called below, because that method begins
  // with CheckRoot.
  fRoot = rootCurrentUser;
  fMainKey = DefaultMainKey;
  if (!IniFilename.isEmpty()) {
    fIniFile = std::make_unique<TMemIniFile>(IniFilename);
    SetRootKey(rootIniFile);
  } else {
    fIniFile.reset();
    SetRootKey(rootCurrentUser);
  }
  fIniKey.clear();
  fMultiSearch = false;
  fMultiRoot = rootNull;
}

void TIniReg::Free() {
  CheckRoot();
  // Cleared before the file is written, so the object already counts as closed if UpdateFile
  // throws. A second Free fails in CheckRoot.
  fRoot = rootNull;
  fMultiRoot = rootNull;
  fRegistry.reset();
  // Released even when writing fails: the store is freed either way.
  if (const std::unique_ptr<TMemIniFile> ini = std::move(fIniFile); ini && ini->Modified())
    ini->UpdateFile();
}

void TIniReg::SetAccessMode(uint32_t a) {
  CheckRoot();
  fRegistry->Access = a;
}

void TIniReg::MultiSearchOn(TRootKey Root) {
  CheckRoot();
  if (Root == rootNull) throw Misuse("TIniReg: rootNull not allowed");
  // Refused now because MultiWalk would otherwise fail later, when it calls
  // SetRootKey(rootIniFile) with no file present. Switching the search on leaves fRoot alone until
  // a lookup runs.
  if (Root == rootIniFile && !fIniFile)
    throw Misuse("TIniReg: MultiSearchOn(rootIniFile) benötigt Create mit FileName");
  fMultiSearch = true;
  fMultiRoot = Root;
}

void TIniReg::MultiSearchOff() {
  CheckRoot();
  fMultiSearch = false;
  fMultiRoot = rootNull;
}

void TIniReg::SetRootKey(TRootKey aRoot) {
  CheckRoot();
  // A key name belongs to the root it was opened under, so changing roots drops it, even when the
  // new root is then refused.
  if (!fIniKey.isEmpty()) CloseKey();
  switch (aRoot) {
    case rootNull:
      throw Misuse("TIniReg: rootNull not allowed");
    case rootIniFile:
      if (!fIniFile) throw Misuse("TIniReg: SetRootKey(rootIniFile) benötigt Create mit FileName");
      break;
    case rootCurrentUser:
      fRegistry->SetRootKey(tRegRoot::CurrentUser);
      break;
    case rootLocalMachine:
      fRegistry->SetRootKey(tRegRoot::LocalMachine);
      break;
  }
  // Reached only after the checks above, so a refused root leaves fRoot as it was.
  fRoot = aRoot;
}

TIniReg::TRootKey TIniReg::GetRootKey() {
  CheckRoot();
  return fRoot;
}

void TIniReg::SetMainKey(const QString& Key) {
  CheckRoot();
  CloseKey();
  fMainKey = Key;
}

void TIniReg::CloseKey() {
  CheckRoot();
  fIniKey.clear();
  fRegistry->CloseKey();
}

void TIniReg::ClearIniFile() {
  CheckRoot();
  if (fIniFile) fIniFile->Clear();
}

// --- multi-search ---

// Walks ini file, current user, local machine from the start root; stays on the root where
// Found holds, else goes back to the root the store was on.
template <typename FoundFn>
static bool MultiWalk(TIniReg& Store, TIniReg::TRootKey Start, FoundFn Found) {
  // A hit changes the root for later calls as well, writes included. Starting at rootCurrentUser
  // skips the ini file; starting at rootLocalMachine tries that root alone. Each SetRootKey also
  // clears a key name that was set, so callers must assign fIniKey after the walk.
  const TIniReg::TRootKey original = Store.GetRootKey();
  TIniReg::TRootKey at = Start;
  if (at == TIniReg::rootIniFile) {
    Store.SetRootKey(TIniReg::rootIniFile);
    if (Found()) return true;
    at = TIniReg::rootCurrentUser;
  }
  if (at == TIniReg::rootCurrentUser) {
    Store.SetRootKey(TIniReg::rootCurrentUser);
    if (Found()) return true;
  }
  Store.SetRootKey(TIniReg::rootLocalMachine);
  if (Found()) return true;
  Store.SetRootKey(original);
  return false;
}

bool TIniReg::MultiFindKey(const QString& Key) {
  return MultiWalk(*this, fMultiRoot, [&] {
    return fRoot == rootIniFile ? fIniFile->SectionExists(Key)
                                : fRegistry->KeyExists(fMainKey + Key);
  });
}

bool TIniReg::MultiFindValue(const QString& Key, const QString& ValueName) {
  return MultiWalk(*this, fMultiRoot, [&] {
    if (fRoot == rootIniFile) return fIniFile->ValueExists(Key, ValueName);
    // On a hit the key stays open, because the reader that follows takes its value from the open
    // registry key.
    if (!fRegistry->OpenKey(fMainKey + Key, false)) return false;
    if (fRegistry->ValueExists(ValueName)) return true;
    // Closed explicitly: SetRootKey closes a key only when fIniKey is set, which it need not be
    // during ReadIn.
    fRegistry->CloseKey();
    return false;
  });
}

// --- keys ---

bool TIniReg::CreateKey(const QString& KeyName) {
  CheckRoot();
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_CREATE_SUB_KEY);
    return true;  // a section comes into being with its first value
  }
  return fRegistry->CreateKey(fMainKey + KeyName);
}

// The result speaks of existence alone. In multi-search mode a hit also moves fRoot, and the
// optional OpenKey repeats the search from fMultiRoot.
bool TIniReg::KeyExists(const QString& KeyName, bool DoOpenKey) {
  CheckRoot();
  bool found;
  if (fMultiSearch)
    found = MultiFindKey(KeyName);
  else if (fRoot == rootIniFile)
    found = fIniFile->SectionExists(KeyName);
  else
    found = fRegistry->KeyExists(fMainKey + KeyName);
  if (found && DoOpenKey) OpenKey(KeyName, false);
  return found;
}

// Finds out by trying: a test value is written to the open registry key and removed again. The key
// counts as writable only if both steps succeed; an ini file is always reported as writable.
bool TIniReg::KeyIsReadOnly() {
  CheckRoot();
  if (fRoot == rootIniFile) return false;
  try {
    fRegistry->WriteInteger(WriteTestValue, 1);
  } catch (const ERegistryException&) {
    return true;
  }
  return !fRegistry->DeleteValue(WriteTestValue);
}

bool TIniReg::OpenKey(const QString& KeyName, bool CanCreate) {
  CheckRoot();
  // Creating would need one definite root, while a search may end on any of several, so the
  // combination is rejected.
  if (fMultiSearch && CanCreate)
    throw std::logic_error("TIniReg: MultiSearch UND CanCreate ist sinnlos");
  if (fMultiSearch && !MultiFindKey(KeyName)) return false;
  // Assigned after the search, which can clear it through SetRootKey. For an ini file this name is
  // all that opening means, so outside multi-search a section that does not exist yet also opens.
  fIniKey = KeyName;
  if (fRoot == rootIniFile) return true;
  // Closed first: a key left open must not receive the values meant for this one.
  fRegistry->CloseKey();
  return fRegistry->OpenKey(fMainKey + KeyName, CanCreate);
}

bool TIniReg::OpenKeyReadOnly(const QString& KeyName) {
  CheckRoot();
  if (fMultiSearch && !MultiFindKey(KeyName)) return false;
  fIniKey = KeyName;
  if (fRoot == rootIniFile) return true;
  fRegistry->CloseKey();
  return fRegistry->OpenKeyReadOnly(fMainKey + KeyName);
}

// Looks only in the current root and the open key, even in multi-search mode; any searching was
// done when the key was opened.
bool TIniReg::ValueExists(const QString& ValueName) {
  CheckRoot();
  if (fRoot == rootIniFile) return fIniFile->ValueExists(fIniKey, ValueName);
  return fRegistry->ValueExists(ValueName);
}

// Strings is emptied first, so a key that is not found yields an empty list. The final CloseKey
// also forgets any key opened earlier, which must be opened again before the next Read or Write.
void TIniReg::GetKeys(const QString& Key, QStringList& Strings) {
  CheckRoot();
  CheckKey(Key);
  fRegistry->CloseKey();
  Strings.clear();
  if (!fMultiSearch || MultiFindKey(Key)) {
    if (fRoot == rootIniFile)
      Strings = fIniFile->SectionNames();
    else if (fRegistry->OpenKeyReadOnly(fMainKey + Key))
      Strings = fRegistry->GetKeyNames();
  }
  CloseKey();
}

void TIniReg::GetNamesValues(const QString& Key, QStringList& Strings) {
  CheckRoot();
  CheckKey(Key);
  fRegistry->CloseKey();
  Strings.clear();
  if (!fMultiSearch || MultiFindKey(Key)) {
    if (fRoot == rootIniFile) {
      CheckIniAccess(KEY_QUERY_VALUE);
      Strings = fIniFile->SectionValues(Key);
    } else if (fRoot == rootLocalMachine) {
      throw Misuse("TIniReg: Access not implemented yet");
    } else if (fRegistry->OpenKeyReadOnly(fMainKey + Key)) {
      // String values become "name=value"; a value of another type adds its bare name and a
      // message, so no name is lost from the list.
      for (const QString& name : fRegistry->GetValueNames()) {
        if (fRegistry->GetDataType(name) == tRegDataType::rdString) {
          Strings.append(name + u'=' + fRegistry->ReadString(name));
        } else {
          Strings.append(name);
          BadDataType(name);
        }
      }
    }
  }
  CloseKey();
}

// Acts on the current root without searching. For an ini file the result is true whether or not
// the section existed.
bool TIniReg::DeleteKey(const QString& KeyName) {
  CheckRoot();
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_SET_VALUE);
    fIniFile->EraseSection(KeyName);
    return true;
  }
  return fRegistry->DeleteKey(fMainKey + KeyName);
}

// --- one value, per type ---

QString TIniReg::ReadStringAt(const QString& Section, const QString& ValueName,
                              const QString& Default) {
  // Section matters only for the ini file. Registry access goes to whatever key is open, so the
  // caller must have opened the right one; the other At methods share this rule.
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_QUERY_VALUE);
    return fIniFile->ReadString(Section, ValueName, Default);
  }
  // In multi-search mode a missing value is not skipped: it fails the type test.
  if (!fMultiSearch && !fRegistry->ValueExists(ValueName)) return Default;
  if (fRegistry->GetDataType(ValueName) != tRegDataType::rdString) {
    BadDataType(ValueName);
    return Default;
  }
  return fRegistry->ReadString(ValueName);
}

int32_t TIniReg::ReadIntegerAt(const QString& Section, const QString& ValueName, int32_t Default) {
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_QUERY_VALUE);
    // A missing value arrives as empty text and a malformed one fails to parse; both give Default
    // without a message, whereas unreadable registry text is reported.
    return TextToInteger<int32_t>(fIniFile->ReadString(Section, ValueName, QString()))
        .value_or(Default);
  }
  if (!fRegistry->ValueExists(ValueName)) return Default;
  switch (fRegistry->GetDataType(ValueName)) {
    case tRegDataType::rdString:
      if (const auto v = TextToInteger<int32_t>(fRegistry->ReadString(ValueName))) return *v;
      break;
    case tRegDataType::rdInteger:
      return fRegistry->ReadInteger(ValueName);
    default:
      break;
  }
  BadDataType(ValueName);
  return Default;
}

double TIniReg::ReadDoubleAt(const QString& Section, const QString& ValueName, double Default) {
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_QUERY_VALUE);
    const QString text = fIniFile->ReadString(Section, ValueName, QString());
    // Missing or empty text quietly gives Default; only text that is present but unreadable is
    // reported.
    if (text.isEmpty()) return Default;
    if (const auto v = TextToDouble(text)) return *v;
    BadDataType(ValueName);
    return Default;
  }
  if (!fRegistry->ValueExists(ValueName)) return Default;
  switch (fRegistry->GetDataType(ValueName)) {
    case tRegDataType::rdString:
      if (const auto v = TextToDouble(fRegistry->ReadString(ValueName))) return *v;
      break;
    case tRegDataType::rdBinary: {
      const QByteArray bytes = fRegistry->ReadBinaryData(ValueName);
      // The size is checked before the copy, so shorter or longer data is reported rather than
      // read as a double. The bytes are in memory order, as WriteDoubleAt stores them.
      if (bytes.size() != qsizetype(sizeof(double))) break;
      double d;
      std::memcpy(&d, bytes.constData(), sizeof d);
      return d;
    }
    default:
      break;
  }
  BadDataType(ValueName);
  return Default;
}

bool TIniReg::ReadBoolAt(const QString& Section, const QString& ValueName, bool Default) {
  // Goes through the integer reader, which also checks access. Any nonzero number is true; the
  // word "True" is not a number, so in an ini file it gives Default.
  if (fRoot == rootIniFile) return ReadIntegerAt(Section, ValueName, Default ? 1 : 0) != 0;
  if (!fRegistry->ValueExists(ValueName)) return Default;
  switch (fRegistry->GetDataType(ValueName)) {
    case tRegDataType::rdString: {
      const QString text = fRegistry->ReadString(ValueName);
      if (text.compare(u"True", Qt::CaseInsensitive) == 0) return true;
      if (text.compare(u"False", Qt::CaseInsensitive) == 0) return false;
      // Numeric text comes after the two words: "1" and "0,5" are true, "0" is false.
      if (const auto v = TextToDouble(text)) return *v != 0;
      break;
    }
    case tRegDataType::rdInteger:
      return fRegistry->ReadInteger(ValueName) != 0;
    default:
      break;
  }
  BadDataType(ValueName);
  return Default;
}

void TIniReg::WriteStringAt(const QString& Section, const QString& ValueName, const QString& Data) {
  if (fRoot == rootIniFile) {
    CheckIniAccess(KEY_SET_VALUE);
    fIniFile->WriteString(Section, ValueName, Data);
  } else {
    fRegistry->WriteString(ValueName, Data);
  }
}

void TIniReg::WriteIntegerAt(const QString& Section, const QString& ValueName, int32_t Data,
                             bool ForceInt) {
  // Local machine always gets a native integer, current user only with ForceInt, and the ini file
  // always text. ReadIntegerAt accepts both registry forms, so either can be read back.
  if (fRoot == rootLocalMachine || (fRoot == rootCurrentUser && ForceInt))
    fRegistry->WriteInteger(ValueName, Data);
  else
    WriteStringAt(Section, ValueName, QString::number(Data));
}

void TIniReg::WriteDoubleAt(const QString& Section, const QString& ValueName, double Data) {
  // Local machine holds the raw bytes and so keeps the exact value; the other roots hold text
  // rounded to twelve decimals.
  if (fRoot == rootLocalMachine)
    fRegistry->WriteBinaryData(ValueName,
                               QByteArray(reinterpret_cast<const char*>(&Data), sizeof Data));
  else
    WriteStringAt(Section, ValueName, DoubleToText(Data));
}

// The digits suit both readers: the ini path parses them as an integer, the current user path as a
// number after trying the two words.
void TIniReg::WriteBoolAt(const QString& Section, const QString& ValueName, bool Data) {
  if (fRoot == rootLocalMachine)
    fRegistry->WriteInteger(ValueName, Data ? 1 : 0);
  else
    WriteStringAt(Section, ValueName, Data ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Read and Write: the open key ---

QString TIniReg::Read(const QString& ValueName, const QString& Default) {
  CheckRoot();
  // Requires an earlier OpenKey or OpenKeyReadOnly. No search happens here, since opening has
  // already settled the root.
  CheckKey(fIniKey);
  return ReadStringAt(fIniKey, ValueName, Default);
}

void TIniReg::Write(const QString& ValueName, const QString& Data) {
  CheckRoot();
  CheckKey(fIniKey);
  WriteStringAt(fIniKey, ValueName, Data);
}

int32_t TIniReg::Read(const QString& ValueName, int32_t Default) {
  CheckRoot();
  CheckKey(fIniKey);
  return ReadIntegerAt(fIniKey, ValueName, Default);
}

void TIniReg::Write(const QString& ValueName, int32_t Data, bool ForceInt) {
  CheckRoot();
  CheckKey(fIniKey);
  WriteIntegerAt(fIniKey, ValueName, Data, ForceInt);
}

int64_t TIniReg::Read(const QString& ValueName, int64_t Default) {
  // The default travels as text: with 5 and no stored value, the string reader returns "5", which
  // parses back to 5. Registry values of integer type do not pass the string reader's type test,
  // so they are reported and give the default.
  return TextToInt64(Read(ValueName, QString::number(Default)));
}

void TIniReg::Write(const QString& ValueName, int64_t Data) {
  Write(ValueName, QString::number(Data));
}

double TIniReg::Read(const QString& ValueName, double Default) {
  CheckRoot();
  CheckKey(fIniKey);
  return ReadDoubleAt(fIniKey, ValueName, Default);
}

void TIniReg::Write(const QString& ValueName, double Data) {
  CheckRoot();
  CheckKey(fIniKey);
  WriteDoubleAt(fIniKey, ValueName, Data);
}

bool TIniReg::Read(const QString& ValueName, bool Default) {
  CheckRoot();
  CheckKey(fIniKey);
  return ReadBoolAt(fIniKey, ValueName, Default);
}

void TIniReg::Write(const QString& ValueName, bool Data) {
  CheckRoot();
  CheckKey(fIniKey);
  WriteBoolAt(fIniKey, ValueName, Data);
}

// --- ReadIn and WriteIn: a key named in the call ---

bool TIniReg::PrepareReadIn(const QString& Key, const QString& ValueName) {
  fRegistry->CloseKey();  // fIniKey stays set until the read is done
  if (fMultiSearch) return MultiFindValue(Key, ValueName);
  // The ini file needs no opening. If the registry key cannot be opened, the result is false and
  // ReadInWith returns the default without reading.
  return fRoot == rootIniFile || fRegistry->OpenKeyReadOnly(fMainKey + Key);
}

// Read runs after PrepareReadIn, so the At method inside it sees the root the search settled on: a
// search begun at the ini file can end up reading the registry. The closing CloseKey clears
// fIniKey too, so a key opened before ReadIn is no longer open afterwards.
template <typename T, typename ReadFn>
T TIniReg::ReadInWith(const QString& Key, const QString& ValueName, T Default, ReadFn Read) {
  CheckRoot();
  CheckKey(Key);
  T result = Default;
  if (PrepareReadIn(Key, ValueName)) result = Read();
  CloseKey();
  return result;
}

template <typename StoreFn>
void TIniReg::WriteInWith(const QString& Key, StoreFn Store) {
  CheckRoot();
  CheckKey(Key);
  // Store passes the section name itself, so nothing is opened or closed and a section chosen with
  // OpenKey stays current. On the registry path that earlier key is lost.
  if (fRoot == rootIniFile) {
    Store();
    return;
  }
  fRegistry->CloseKey();
  try {
    if (fRegistry->OpenKey(fMainKey + Key, true)) Store();
  } catch (...) {
    // A failed write must not leave the key open, or a later write could land in it; the exception
    // still reaches the caller.
    CloseKey();
    throw;
  }
  CloseKey();
}

QString TIniReg::ReadIn(const QString& Key, const QString& ValueName, const QString& Default) {
  return ReadInWith(Key, ValueName, Default, [&] { return ReadStringAt(Key, ValueName, Default); });
}

void TIniReg::WriteIn(const QString& Key, const QString& ValueName, const QString& Data) {
  WriteInWith(Key, [&] { WriteStringAt(Key, ValueName, Data); });
}

int32_t TIniReg::ReadIn(const QString& Key, const QString& ValueName, int32_t Default) {
  return ReadInWith(Key, ValueName, Default,
                    [&] { return ReadIntegerAt(Key, ValueName, Default); });
}

void TIniReg::WriteIn(const QString& Key, const QString& ValueName, int32_t Data) {
  // ForceInt is false, so under current user the number is stored as text.
  WriteInWith(Key, [&] { WriteIntegerAt(Key, ValueName, Data, false); });
}

int64_t TIniReg::ReadIn(const QString& Key, const QString& ValueName, int64_t Default) {
  return TextToInt64(ReadIn(Key, ValueName, QString::number(Default)));
}

void TIniReg::WriteIn(const QString& Key, const QString& ValueName, int64_t Data) {
  // Stored as text under every root, local machine included, to match the string-based ReadIn for
  // this type.
  WriteIn(Key, ValueName, QString::number(Data));
}

double TIniReg::ReadIn(const QString& Key, const QString& ValueName, double Default) {
  return ReadInWith(Key, ValueName, Default, [&] { return ReadDoubleAt(Key, ValueName, Default); });
}

void TIniReg::WriteIn(const QString& Key, const QString& ValueName, double Data) {
  WriteInWith(Key, [&] { WriteDoubleAt(Key, ValueName, Data); });
}

bool TIniReg::ReadIn(const QString& Key, const QString& ValueName, bool Default) {
  return ReadInWith(Key, ValueName, Default, [&] { return ReadBoolAt(Key, ValueName, Default); });
}

void TIniReg::WriteIn(const QString& Key, const QString& ValueName, bool Data) {
  WriteInWith(Key, [&] { WriteBoolAt(Key, ValueName, Data); });
}
