/*
 * Keeps a tree of keys and typed values for each root in a JSON file of its own and works on it
 * with registry-style calls. An open key is only a path and an access mask: each value call goes
 * through OpenedKey, which checks the mask, reads the file again by Refresh and looks the path up
 * anew. Changes first ask IsReadOnly, then edit fTree and end in Commit, which writes the whole
 * file or, when that fails, reloads the old one. Pointers into fTree therefore last only until the
 * next Refresh, and a value call needs a successful open first.
 */
#include "settings/Registry.h"

#include "model/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

ERegistryException::ERegistryException(const QString& Message)
    : std::runtime_error(Message.toStdString()) {}

// The rights that a key on a read-only root cannot be opened with: Windows refuses them too
// (KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, DELETE, WRITE_DAC, WRITE_OWNER).
constexpr uint32_t WriteRights = 0x0002 | 0x0004 | 0x0020 | 0x10000 | 0x40000 | 0x80000;

// ParseTree demands both marks, so changing either makes existing files unusable, and with that
// their root read-only.
static const QString FormatName = QStringLiteral("Kellerwerk registry");
constexpr int FormatVersion = 1;

static bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

static QStringList SplitPath(const QString& Path) { return Path.split(u'\\', Qt::SkipEmptyParts); }

static const char* TypeName(tRegDataType t) {
  switch (t) {
    case tRegDataType::rdString:
      return "REG_SZ";
    case tRegDataType::rdInteger:
      return "REG_DWORD";
    case tRegDataType::rdBinary:
      return "REG_BINARY";
    case tRegDataType::rdUnknown:
      break;
  }
  return "";
}

// --- file format ---

static bool IsHex(const QString& s) {
  if (s.size() % 2) return false;
  for (QChar c : s)
    if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
  return true;
}

static bool ParseValue(const QJsonValue& j, TRegistry::tValue& v) {
  const QJsonObject o = j.toObject();
  if (!j.isObject() || !o.value(u"name").isString()) return false;
  v.Name = o.value(u"name").toString();
  const QString type = o.value(u"type").toString();
  const QJsonValue data = o.value(u"data");
  if (type == u"REG_SZ" && data.isString()) {
    v.Type = tRegDataType::rdString;
    v.Text = data.toString();
  } else if (type == u"REG_DWORD" && data.isDouble()) {
    const double d = data.toDouble();
    // The range test comes first because converting an out-of-range double to uint32_t is
    // undefined. The last test refuses fractions: 1.5 converts to 1, which differs.
    if (d < 0 || d > 4294967295.0 || d != double(uint32_t(d))) return false;
    v.Type = tRegDataType::rdInteger;
    v.Number = uint32_t(d);
  } else if (type == u"REG_BINARY" && data.isString() && IsHex(data.toString())) {
    v.Type = tRegDataType::rdBinary;
    v.Bytes = QByteArray::fromHex(data.toString().toLatin1());
  } else {
    return false;
  }
  return true;
}

template <typename T>
static bool NameTaken(const std::vector<T>& items, const QString& Name) {
  for (const T& i : items)
    if (SameName(i.Name, Name)) return true;
  return false;
}

// Erases the first of items named Name; whether there was one.
template <typename T>
static bool EraseNamed(std::vector<T>& items, const QString& Name) {
  for (auto it = items.begin(); it != items.end(); ++it)
    if (SameName(it->Name, Name)) {
      items.erase(it);
      return true;
    }
  return false;
}

// The values and sub-keys of k from o (the name is the caller's).
static bool ParseKey(const QJsonObject& o, TRegistry::tKey& k) {
  for (const QJsonValue& jv : o.value(u"values").toArray()) {
    TRegistry::tValue v;
    // A name used twice, even in other case, makes the whole file invalid, since a lookup could
    // reach only one of them.
    if (!ParseValue(jv, v) || NameTaken(k.Values, v.Name)) return false;
    k.Values.push_back(std::move(v));
  }
  for (const QJsonValue& jk : o.value(u"keys").toArray()) {
    const QJsonObject ko = jk.toObject();
    const QString name = ko.value(u"name").toString();
    if (!jk.isObject() || name.isEmpty() || name.contains(u'\\') || NameTaken(k.Keys, name))
      return false;
    TRegistry::tKey sub;
    sub.Name = name;
    if (!ParseKey(ko, sub)) return false;
    k.Keys.push_back(std::move(sub));
  }
  // toArray turns a member of another kind into an empty array, so the loops above pass over it;
  // only this test tells a missing list, which is allowed, from a wrong one.
  const QJsonValue values = o.value(u"values"), keys = o.value(u"keys");
  return (values.isUndefined() || values.isArray()) && (keys.isUndefined() || keys.isArray());
}

static bool ParseTree(const QByteArray& Bytes, TRegistry::tKey& Tree) {
  Tree = {};
  if (Bytes.trimmed().isEmpty()) return true;
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(Bytes, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  if (o.value(u"format").toString() != FormatName || o.value(u"version").toInt() != FormatVersion)
    return false;
  if (ParseKey(o, Tree)) return true;
  // ParseKey fills the tree as it goes, so a failure leaves the part read so far; it is dropped
  // here.
  Tree = {};
  return false;
}

static QJsonObject KeyToJson(const TRegistry::tKey& k) {
  QJsonObject o;
  if (!k.Name.isEmpty()) o.insert(u"name", k.Name);
  QJsonArray values;
  for (const TRegistry::tValue& v : k.Values) {
    QJsonObject jv{{"name", v.Name}, {"type", TypeName(v.Type)}};
    switch (v.Type) {
      case tRegDataType::rdString:
        jv.insert(u"data", v.Text);
        break;
      case tRegDataType::rdInteger:
        jv.insert(u"data", double(v.Number));
        break;
      case tRegDataType::rdBinary:
        jv.insert(u"data", QString::fromLatin1(v.Bytes.toHex()));
        break;
      case tRegDataType::rdUnknown:
        break;
    }
    values.append(jv);
  }
  if (!values.isEmpty()) o.insert(u"values", values);
  QJsonArray keys;
  for (const TRegistry::tKey& sub : k.Keys) keys.append(KeyToJson(sub));
  if (!keys.isEmpty()) o.insert(u"keys", keys);
  return o;
}

static QByteArray TreeToBytes(const TRegistry::tKey& Tree) {
  QJsonObject o = KeyToJson(Tree);
  o.insert(u"format", FormatName);
  o.insert(u"version", FormatVersion);
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// --- the roots and their files ---

QString TRegistry::RootFile(tRegRoot Root) {
  if (Root == tRegRoot::CurrentUser)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kellerwerk/Korvo/registry-current-user.json");
  // The first absolute folder wins and relative ones are passed over: conf:/opt/xdg:/etc/xdg gives
  // /opt/xdg. Without an absolute one this default stays.
  QString system = QStringLiteral("/etc/xdg");
  for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir)) {
      system = dir;
      break;
    }
  return system + QStringLiteral("/Kellerwerk/Korvo/registry-local-machine.json");
}

TRegistry::TRegistry(tRegRoot Root) { SetRootKey(Root); }

// The open path belongs to the old root, so it is closed first; clearing fLoaded makes the next
// Refresh parse the new file.
void TRegistry::SetRootKey(tRegRoot Root) {
  CloseKey();
  fRoot = Root;
  fFile = RootFile(Root);
  fLoaded = false;
}

// Brings fTree in line with the file. A missing file is an empty, usable tree; one that cannot be
// read or parsed is an empty tree with fUnusable set, which IsReadOnly reports so that no write
// replaces it.
void TRegistry::Refresh() {
  const QFileInfo info(fFile);
  if (!info.exists()) {
    fTree = {};
    fUnusable = false;
    fLoaded = false;
    return;
  }
  QFile f(fFile);
  QByteArray bytes;
  bool readable = info.isFile() && f.open(QIODevice::ReadOnly);
  if (readable) {
    bytes = f.readAll();
    readable = f.error() == QFileDevice::NoError;
  }
  if (!readable) {
    fTree = {};
    fUnusable = true;
    fLoaded = false;
    return;
  }
  if (fLoaded && bytes == fLoadedBytes) return;
  fLoadedBytes = bytes;
  fLoaded = true;
  fUnusable = !ParseTree(bytes, fTree);
}

bool TRegistry::IsReadOnly() {
  Refresh();
  if (fUnusable) return true;
  QFileInfo info(fFile);
  if (info.exists()) return !info.isWritable();
  // The file would be created: the nearest folder that exists must take it.
  QString dir = info.absolutePath();
  while (!QFileInfo::exists(dir) && QFileInfo(dir).absolutePath() != dir)
    dir = QFileInfo(dir).absolutePath();
  const QFileInfo d(dir);
  return !d.isDir() || !d.isWritable();
}

bool TRegistry::Commit() {
  const QByteArray bytes = TreeToBytes(fTree);
  QString error;
  const bool saved =
      QDir().mkpath(QFileInfo(fFile).absolutePath()) && SaveFileAtomically(fFile, bytes, error);
  fLoaded = false;  // a failed change is dropped by reading the file again
  if (saved) {
    fLoadedBytes = bytes;
    fLoaded = true;
  } else {
    Refresh();
  }
  return saved;
}

TRegistry::tKey* TRegistry::Find(const QStringList& Parts) {
  tKey* k = &fTree;
  for (const QString& part : Parts) {
    tKey* next = nullptr;
    for (tKey& sub : k->Keys)
      if (SameName(sub.Name, part)) next = &sub;
    if (!next) return nullptr;
    k = next;
  }
  return k;
}

// --- keys ---

bool TRegistry::Open(const QString& Path, bool CanCreate, uint32_t Mask) {
  // The three key fields are set only on success, so a failed open leaves an earlier key open.
  // Paths start at the root, not at the open key.
  const QStringList parts = SplitPath(Path);
  // Mask 0x0001 shares no bit with WriteRights and goes on even when the root is read-only; 0x0003
  // shares 0x0002 and is refused. IsReadOnly refreshes, but may be skipped here, hence the Refresh
  // below.
  if ((Mask & WriteRights) && IsReadOnly()) return false;
  Refresh();
  if (!Find(parts) && !(CanCreate && CreateKey(Path))) return false;
  fKeyOpen = true;
  fKeyPath = parts;
  fKeyAccess = Mask;
  return true;
}

bool TRegistry::OpenKey(const QString& Path, bool CanCreate) {
  return Open(Path, CanCreate, Access);
}

bool TRegistry::OpenKeyReadOnly(const QString& Path) { return Open(Path, false, KEY_READ); }

void TRegistry::CloseKey() {
  fKeyOpen = false;
  fKeyPath.clear();
  fKeyAccess = 0;
}

bool TRegistry::KeyExists(const QString& Path) {
  Refresh();
  return Find(SplitPath(Path)) != nullptr;
}

// Adds the missing levels and saves once: for A\B\C with A present, B and C are added before the
// one Commit. A path that exists already succeeds without a write. The key is not opened.
bool TRegistry::CreateKey(const QString& Path) {
  if (IsReadOnly()) return false;
  tKey* k = &fTree;
  bool created = false;
  for (const QString& part : SplitPath(Path)) {
    tKey* next = nullptr;
    for (tKey& sub : k->Keys)
      if (SameName(sub.Name, part)) next = &sub;
    if (!next) {
      k->Keys.push_back(tKey{part, {}, {}});
      next = &k->Keys.back();
      created = true;
    }
    k = next;
  }
  return !created || Commit();
}

// takeLast leaves the parent's path in parts. Sub-keys and values lie inside the erased key and go
// with it; the root itself, an empty path, cannot be deleted.
bool TRegistry::DeleteKey(const QString& Path) {
  QStringList parts = SplitPath(Path);
  if (parts.isEmpty() || IsReadOnly()) return false;
  const QString name = parts.takeLast();
  tKey* parent = Find(parts);
  return parent && EraseNamed(parent->Keys, name) && Commit();
}

// --- values ---

TRegistry::tKey* TRegistry::OpenedKey(uint32_t Need) {
  if (!fKeyOpen || (fKeyAccess & Need) != Need) return nullptr;
  Refresh();
  // Null when the key was deleted since it was opened, although fKeyOpen is still true.
  return Find(fKeyPath);
}

// Null can mean no open key, no right to query, a key that has gone or no such value; callers
// cannot tell these apart.
TRegistry::tValue* TRegistry::FindValue(const QString& Name) {
  tKey* k = OpenedKey(KEY_QUERY_VALUE);
  if (!k) return nullptr;
  for (tValue& v : k->Values)
    if (SameName(v.Name, Name)) return &v;
  return nullptr;
}

bool TRegistry::ValueExists(const QString& Name) { return FindValue(Name) != nullptr; }

tRegDataType TRegistry::GetDataType(const QString& Name) {
  const tValue* v = FindValue(Name);
  return v ? v->Type : tRegDataType::rdUnknown;
}

static ERegistryException InvalidType(const QString& Name) {
  return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

QString TRegistry::ReadString(const QString& Name) {
  const tValue* v = FindValue(Name);
  // A missing string reads as empty, while ReadInteger and ReadBinaryData throw for a missing
  // value.
  if (!v) return QString();
  if (v->Type != tRegDataType::rdString) throw InvalidType(Name);
  return v->Text;
}

int32_t TRegistry::ReadInteger(const QString& Name) {
  const tValue* v = FindValue(Name);
  if (!v || v->Type != tRegDataType::rdInteger) throw InvalidType(Name);
  // Undoes the cast in WriteInteger: -1 is stored as 4294967295 and comes back as -1.
  return int32_t(v->Number);
}

QByteArray TRegistry::ReadBinaryData(const QString& Name) {
  const tValue* v = FindValue(Name);
  if (!v || v->Type != tRegDataType::rdBinary) throw InvalidType(Name);
  return v->Bytes;
}

void TRegistry::SetValue(const QString& Name, tValue Value) {
  const auto failed = [&] {
    return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
  };
  if (IsReadOnly()) throw failed();
  tKey* k = OpenedKey(KEY_SET_VALUE);
  if (!k) throw failed();
  Value.Name = Name;
  bool replaced = false;
  for (tValue& v : k->Values)
    if (SameName(v.Name, Name)) {
      // The stored spelling stays: writing width over Width replaces type and data but keeps the
      // name Width.
      Value.Name = v.Name;
      v = Value;
      replaced = true;
    }
  if (!replaced) k->Values.push_back(std::move(Value));
  if (!Commit()) throw failed();
}

void TRegistry::WriteString(const QString& Name, const QString& Text) {
  SetValue(Name, tValue{{}, tRegDataType::rdString, Text, 0, {}});
}

void TRegistry::WriteInteger(const QString& Name, int32_t Number) {
  SetValue(Name, tValue{{}, tRegDataType::rdInteger, {}, uint32_t(Number), {}});
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Bytes) {
  SetValue(Name, tValue{{}, tRegDataType::rdBinary, {}, 0, Bytes});
}

bool TRegistry::DeleteValue(const QString& Name) {
  if (IsReadOnly()) return false;
  tKey* k = OpenedKey(KEY_SET_VALUE);
  // The order matters: Commit runs only when a value was erased, so a missing one gives false
  // without a write.
  return k && EraseNamed(k->Values, Name) && Commit();
}

QStringList TRegistry::GetKeyNames() {
  QStringList names;
  // Listing keys needs a different right from listing values below; without it the list is empty,
  // as for a key that has no sub-keys.
  if (const tKey* k = OpenedKey(KEY_ENUMERATE_SUB_KEYS))
    for (const tKey& sub : k->Keys) names.append(sub.Name);
  return names;
}

QStringList TRegistry::GetValueNames() {
  QStringList names;
  if (const tKey* k = OpenedKey(KEY_QUERY_VALUE))
    for (const tValue& v : k->Values) names.append(v.Name);
  return names;
}
