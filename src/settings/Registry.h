// Registry: a small registry of our own in the place of the Windows registry under the
// settings store. Two roots (the current user's and the machine's), keys with sub-keys
// addressed by paths with "\" between the names, and named values of the types REG_SZ
// (text), REG_DWORD (32-bit number) and REG_BINARY (bytes). Key and value names compare
// without regard to case and keep the case they were created with.
//
// Each root is one file:
//   current user   <GenericConfigLocation>/Kellerwerk/Korvo/registry-current-user.json
//   local machine  <first of XDG_CONFIG_DIRS, else
//   /etc/xdg>/Kellerwerk/Korvo/registry-local-machine.json
// The file is the registry: every operation reads it again when it changed, and every change
// replaces the whole file at once (SaveFile), so stores and programs see each other's changes
// and a failed write leaves the old file. A root whose file cannot be written behaves
// read-only, and so does a root whose file exists but cannot be read or parsed: nothing in it
// is ever overwritten, and it reads as empty.
//
// File format (UTF-8 JSON):
//   { "format": "Kellerwerk registry", "version": 1,
//     "values": [ ... ], "keys": [ ... ] }            the root key
//   a key:   { "name": "Software", "values": [ ... ], "keys": [ ... ] }
//   a value: { "name": "Menu", "type": "REG_SZ",     "data": "1" }
//            { "name": "Size", "type": "REG_DWORD",  "data": 4294967295 }
//            { "name": "Zoom", "type": "REG_BINARY", "data": "000000000000f83f" }   (hex)
// "values" and "keys" may be left out; names are unique within their key, case aside.
//
// Access masks follow Windows: a key is opened with the mask in Access (OpenKeyReadOnly with
// KEY_READ); reading values needs KEY_QUERY_VALUE on it, writing and deleting them
// KEY_SET_VALUE, listing sub-keys KEY_ENUMERATE_SUB_KEYS. On a read-only root a key opens
// only with a mask that asks for no write right. Paths always start at the root.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// The error type of the registry and of the settings store built on it.
class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& Message);
  QString Message() const { return QString::fromUtf8(what()); }
};

enum class tRegRoot : uint8_t { CurrentUser, LocalMachine };
enum class tRegDataType : uint8_t { rdUnknown, rdString, rdInteger, rdBinary };

class TRegistry {
 public:
  explicit TRegistry(tRegRoot Root = tRegRoot::CurrentUser);

  static QString RootFile(tRegRoot Root);

  tRegRoot RootKey() const { return fRoot; }
  void SetRootKey(tRegRoot Root);  // closes the open key
  uint32_t Access = KEY_ALL_ACCESS;
  bool IsReadOnly();  // of the current root

  bool OpenKey(const QString& Path, bool CanCreate);
  bool OpenKeyReadOnly(const QString& Path);
  void CloseKey();
  bool CreateKey(const QString& Path);
  bool KeyExists(const QString& Path);
  bool DeleteKey(const QString& Path);  // with everything below it; never the root itself

  // Values of the open key.
  bool ValueExists(const QString& Name);
  tRegDataType GetDataType(const QString& Name);  // rdUnknown when missing
  // The readers raise "Invalid data type for '<Name>'" unless the value has their type.
  QString ReadString(const QString& Name);
  int32_t ReadInteger(const QString& Name);
  QByteArray ReadBinaryData(const QString& Name);
  // The writers raise "Failed to set data for '<Name>'" when the value cannot be stored.
  void WriteString(const QString& Name, const QString& Text);
  void WriteInteger(const QString& Name, int32_t Number);
  void WriteBinaryData(const QString& Name, const QByteArray& Bytes);
  bool DeleteValue(const QString& Name);
  QStringList GetKeyNames();
  QStringList GetValueNames();

  struct tValue {
    QString Name;
    tRegDataType Type = tRegDataType::rdUnknown;
    QString Text;
    uint32_t Number = 0;
    QByteArray Bytes;
  };
  struct tKey {
    QString Name;
    std::vector<tValue> Values;
    std::vector<tKey> Keys;
  };

 private:
  void Refresh();
  bool Commit();
  tKey* Find(const QStringList& Parts);
  tKey* OpenedKey(uint32_t Need);
  tValue* FindValue(const QString& Name);
  bool Open(const QString& Path, bool CanCreate, uint32_t Mask);
  void SetValue(const QString& Name, tValue Value);

  tRegRoot fRoot;
  QString fFile;
  QByteArray fLoadedBytes;  // the file as last read, to skip parsing it again
  bool fLoaded = false;
  bool fUnusable = false;  // exists but cannot be read or parsed
  tKey fTree;
  bool fKeyOpen = false;
  QStringList fKeyPath;
  uint32_t fKeyAccess = 0;
};
