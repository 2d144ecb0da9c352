// IniReg: the settings store. One set of calls over two back ends: an ini file held in
// memory (TMemIniFile), or the registry (TRegistry) under the current user's or the
// machine's root, below a main key path. The program uses only the ini file ("Forms.ini",
// "Program.ini"); the registry side brings its storage conventions per type and root, a
// read-only probe and a multi-search over ini file, current user and local machine.
//
// TIniReg is a value: declare it, Create it, use it, Free it. Free writes a changed ini file
// back (and raises EFCreateError when that fails); a store that is never freed writes nothing.
// Misuse raises ERegistryException with the messages below; values of a type that a read
// cannot take are reported through ShowMessage ("TIniReg.Read: Bad DataType") and read as
// their default.
//
// On the ini root the access mask acts as permissions: bit 1 allows reading, bit 2 writing
// and erasing sections, bit 4 CreateKey. On the registry roots it is the mask keys are
// opened with. OpenKey closes a registry key that is still open, so a failed open never
// leaves an earlier key to receive the values; in multi-search mode GetKeys and
// GetNamesValues list the key that the search found.
#pragma once

#include "settings/MemIniFile.h"
#include "settings/Registry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// A text that is no integer where the Int64 members need one.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

class TIniReg {
 public:
  enum TRootKey : uint8_t { rootNull, rootIniFile, rootCurrentUser, rootLocalMachine };

  void Create(const QString& IniFilename);
  void Free();
  void SetAccessMode(uint32_t a);
  void MultiSearchOn(TRootKey Root);
  void MultiSearchOff();
  void SetRootKey(TRootKey aRoot);
  TRootKey GetRootKey();
  bool CreateKey(const QString& KeyName);
  bool KeyExists(const QString& KeyName, bool DoOpenKey);
  bool KeyIsReadOnly();
  bool OpenKey(const QString& KeyName, bool CanCreate);
  bool OpenKeyReadOnly(const QString& KeyName);
  bool ValueExists(const QString& ValueName);
  void GetKeys(const QString& Key, QStringList& Strings);
  void GetNamesValues(const QString& Key, QStringList& Strings);
  QString Read(const QString& ValueName, const QString& Default);
  void Write(const QString& ValueName, const QString& Data);
  int32_t Read(const QString& ValueName, int32_t Default);
  void Write(const QString& ValueName, int32_t Data, bool ForceInt = false);
  int64_t Read(const QString& ValueName, int64_t Default);
  void Write(const QString& ValueName, int64_t Data);
  double Read(const QString& ValueName, double Default);
  void Write(const QString& ValueName, double Data);
  bool Read(const QString& ValueName, bool Default);
  void Write(const QString& ValueName, bool Data);
  QString ReadIn(const QString& Key, const QString& ValueName, const QString& Default);
  void WriteIn(const QString& Key, const QString& ValueName, const QString& Data);
  int32_t ReadIn(const QString& Key, const QString& ValueName, int32_t Default);
  void WriteIn(const QString& Key, const QString& ValueName, int32_t Data);
  int64_t ReadIn(const QString& Key, const QString& ValueName, int64_t Default);
  void WriteIn(const QString& Key, const QString& ValueName, int64_t Data);
  double ReadIn(const QString& Key, const QString& ValueName, double Default);
  void WriteIn(const QString& Key, const QString& ValueName, double Data);
  bool ReadIn(const QString& Key, const QString& ValueName, bool Default);
  void WriteIn(const QString& Key, const QString& ValueName, bool Data);
  bool DeleteKey(const QString& KeyName);
  void CloseKey();
  void ClearIniFile();
  void SetMainKey(const QString& Key);

  // A string literal would otherwise pick the Boolean members.
  QString Read(const QString& ValueName, const char* Default) {
    return Read(ValueName, QString::fromUtf8(Default));
  }
  void Write(const QString& ValueName, const char* Data) {
    Write(ValueName, QString::fromUtf8(Data));
  }
  QString ReadIn(const QString& Key, const QString& ValueName, const char* Default) {
    return ReadIn(Key, ValueName, QString::fromUtf8(Default));
  }
  void WriteIn(const QString& Key, const QString& ValueName, const char* Data) {
    WriteIn(Key, ValueName, QString::fromUtf8(Data));
  }

 private:
  void CheckRoot() const;
  static void CheckKey(const QString& Name);
  void CheckIniAccess(uint32_t Bit) const;
  void BadDataType(const QString& ValueName) const;
  bool MultiFindKey(const QString& Key);
  bool MultiFindValue(const QString& Key, const QString& ValueName);
  // The steps of ReadIn before the value is read: false when it cannot be found.
  bool PrepareReadIn(const QString& Key, const QString& ValueName);
  // ReadIn around Read, which reads the value once the key is found.
  template <typename T, typename ReadFn>
  T ReadInWith(const QString& Key, const QString& ValueName, T Default, ReadFn Read);
  // The steps of the registry WriteIn around Store; on the ini root Store alone.
  template <typename StoreFn>
  void WriteInWith(const QString& Key, StoreFn Store);

  // Read and write one value in Section (the ini root) or the open registry key.
  QString ReadStringAt(const QString& Section, const QString& ValueName, const QString& Default);
  int32_t ReadIntegerAt(const QString& Section, const QString& ValueName, int32_t Default);
  double ReadDoubleAt(const QString& Section, const QString& ValueName, double Default);
  bool ReadBoolAt(const QString& Section, const QString& ValueName, bool Default);
  void WriteStringAt(const QString& Section, const QString& ValueName, const QString& Data);
  void WriteIntegerAt(const QString& Section, const QString& ValueName, int32_t Data,
                      bool ForceInt);
  void WriteDoubleAt(const QString& Section, const QString& ValueName, double Data);
  void WriteBoolAt(const QString& Section, const QString& ValueName, bool Data);

  std::unique_ptr<TRegistry> fRegistry;
  TRootKey fRoot = rootNull;
  std::unique_ptr<TMemIniFile> fIniFile;
  QString fIniKey;
  bool fMultiSearch = false;
  TRootKey fMultiRoot = rootNull;
  QString fMainKey;
};
