/*
 * Checks TIniReg, a settings store that keeps named values under keys in one of three roots: an
 * ini file, the current user's registry or the local machine's. The usual path is Create, which
 * picks the first root, then OpenKey, typed reads and writes on the open key, and Free; ReadIn and
 * WriteIn name their key themselves. Results are checked behind the store's back, with TRegistry
 * and the bytes of the file, and the file is examined only after Free. Tables of cases cover the
 * stored form of each type, the reading of odd texts and the errors; single tests cover open keys,
 * access masks and the search across roots.
 */
#include "SettingsEnv.h"
#include "TestKit.h"

#include "settings/IniReg.h"

#include <QLocale>
#include <cstring>
#include <functional>

namespace {

using TestKit::MessageCapture;
using Root = TIniReg::TRootKey;

// Has to equal the prefix the store puts before its key names until SetMainKey changes it: the
// store opens "K", while the helpers below look for the same key at MainKey + "K".
const QString MainKey = QStringLiteral("Software\\Kellerwerk\\");

// Fixture with helpers that look at stored values without going through TIniReg, so that an error
// shared by its reading and writing cannot hide.
class IniReg : public SettingsTest {
 protected:
  QString IniPath() const { return Path("Program.ini"); }

  // How a value lies in a registry root: "REG_SZ:text", "REG_DWORD:n", "REG_BINARY:hex".
  static QString RegStored(tRegRoot root, const QString& key, const QString& name) {
    // Opens the root afresh and read-only, so looking does not create anything. "no key" and
    // "missing" are kept apart: the first means the key itself could not be opened, the second
    // that the key is there without a value of a known type under that name.
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(MainKey + key)) return "no key";
    switch (reg.GetDataType(name)) {
      case tRegDataType::rdString:
        return "REG_SZ:" + reg.ReadString(name);
      case tRegDataType::rdInteger:
        // Shown unsigned, as the 32 bits lie in the registry: a stored -5 appears as 4294967296 -
        // 5 = 4294967291.
        return "REG_DWORD:" + QString::number(uint32_t(reg.ReadInteger(name)));
      case tRegDataType::rdBinary:
        return "REG_BINARY:" + QString::fromLatin1(reg.ReadBinaryData(name).toHex());
      case tRegDataType::rdUnknown:
        break;
    }
    return "missing";
  }
  QString IniStored(const QString& section, const QString& name) const {
    // A new TMemIniFile reads the file from disk, so a change that the store still holds in memory
    // would not show here.
    return TMemIniFile(IniPath()).ReadString(section, name, "missing");
  }
  // Prepares a value in the registry without TIniReg. A failed ASSERT_TRUE leaves only this
  // helper, not the calling test: put is then skipped, the failure is recorded and the test runs
  // on.
  static void RegPut(tRegRoot root, const QString& key,
                     const std::function<void(TRegistry&)>& put) {
    TRegistry reg(root);
    ASSERT_TRUE(reg.OpenKey(MainKey + key, true));
    put(reg);
  }
};

// One overload per value type, so a table can compare results of different types as text. The type
// of the default handed to Read selects the Read overload and, through its result, the overload
// here.
QString Text(const QString& s) { return s; }
QString Text(int32_t v) { return QString::number(v); }
QString Text(int64_t v) { return QString::number(v); }
// 17 significant digits are enough to tell any two doubles apart, while exact values stay short:
// 1.5 gives "1.5".
QString Text(double v) { return QString::number(v, 'g', 17); }
// Needed as an overload of its own: without it a bool would be promoted to int32_t and true would
// read "1".
QString Text(bool v) { return v ? "true" : "false"; }

// One value with its way in, its way back and the stored form expected on each root. Read is the
// same for the three roots, however differently the value is stored.
struct tFormCase {
  const char* Name;
  std::function<void(TIniReg&)> Write;
  std::function<QString(TIniReg&)> ReadBack;
  QString Ini, CurrentUser, LocalMachine, Read;
};

// Runs each case on each root with a new store. The cases share key K and value V, so a later case
// overwrites what an earlier one left, even where the registry type changes.
TEST_F(IniReg, StoresEachTypeInTheFormOfItsRoot) {
  // The ini file and the current user hold text, the local machine holds native types where there
  // is one. A forced Integer becomes a REG_DWORD for the current user too, while Int64 stays text
  // on each root. Doubles are written as text with twelve decimals or as their eight bytes, lowest
  // first: 1.5 is 3FF8000000000000 in hex and so appears as 000000000000f83f.
  const tFormCase cases[] = {
      {.Name = "string",
       .Write = [](TIniReg& s) { s.Write("V", QString("a b")); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", QString("d"))); },
       .Ini = "a b",
       .CurrentUser = "REG_SZ:a b",
       .LocalMachine = "REG_SZ:a b",
       .Read = "a b"},
      {.Name = "Integer",
       .Write = [](TIniReg& s) { s.Write("V", -5); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", 0)); },
       .Ini = "-5",
       .CurrentUser = "REG_SZ:-5",
       .LocalMachine = "REG_DWORD:4294967291",
       .Read = "-5"},
      {.Name = "Integer forced",
       .Write = [](TIniReg& s) { s.Write("V", 7, true); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", 0)); },
       .Ini = "7",
       .CurrentUser = "REG_DWORD:7",
       .LocalMachine = "REG_DWORD:7",
       .Read = "7"},
      {.Name = "Int64",
       .Write = [](TIniReg& s) { s.Write("V", int64_t(1) << 40); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", int64_t(0))); },
       .Ini = "1099511627776",
       .CurrentUser = "REG_SZ:1099511627776",
       .LocalMachine = "REG_SZ:1099511627776",
       .Read = "1099511627776"},
      {.Name = "Double",
       .Write = [](TIniReg& s) { s.Write("V", 1.5); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", 0.0)); },
       .Ini = "1.500000000000",
       .CurrentUser = "REG_SZ:1.500000000000",
       .LocalMachine = "REG_BINARY:000000000000f83f",
       .Read = "1.5"},
      {.Name = "Boolean",
       .Write = [](TIniReg& s) { s.Write("V", true); },
       .ReadBack = [](TIniReg& s) { return Text(s.Read("V", false)); },
       .Ini = "1",
       .CurrentUser = "REG_SZ:1",
       .LocalMachine = "REG_DWORD:1",
       .Read = "true"},
      {.Name = "WriteIn string",
       .Write = [](TIniReg& s) { s.WriteIn("K", "V", QString("x")); },
       .ReadBack = [](TIniReg& s) { return Text(s.ReadIn("K", "V", QString("d"))); },
       .Ini = "x",
       .CurrentUser = "REG_SZ:x",
       .LocalMachine = "REG_SZ:x",
       .Read = "x"},
      {.Name = "WriteIn Integer has no ForceInt",
       .Write = [](TIniReg& s) { s.WriteIn("K", "V", 9); },
       .ReadBack = [](TIniReg& s) { return Text(s.ReadIn("K", "V", 0)); },
       .Ini = "9",
       .CurrentUser = "REG_SZ:9",
       .LocalMachine = "REG_DWORD:9",
       .Read = "9"},
      {.Name = "WriteIn Int64",
       .Write = [](TIniReg& s) { s.WriteIn("K", "V", int64_t(-3)); },
       .ReadBack = [](TIniReg& s) { return Text(s.ReadIn("K", "V", int64_t(0))); },
       .Ini = "-3",
       .CurrentUser = "REG_SZ:-3",
       .LocalMachine = "REG_SZ:-3",
       .Read = "-3"},
      {.Name = "WriteIn Double",
       .Write = [](TIniReg& s) { s.WriteIn("K", "V", 0.25); },
       .ReadBack = [](TIniReg& s) { return Text(s.ReadIn("K", "V", 0.0)); },
       .Ini = "0.250000000000",
       .CurrentUser = "REG_SZ:0.250000000000",
       .LocalMachine = "REG_BINARY:000000000000d03f",
       .Read = "0.25"},
      {.Name = "WriteIn Boolean",
       .Write = [](TIniReg& s) { s.WriteIn("K", "V", false); },
       .ReadBack = [](TIniReg& s) { return Text(s.ReadIn("K", "V", true)); },
       .Ini = "0",
       .CurrentUser = "REG_SZ:0",
       .LocalMachine = "REG_DWORD:0",
       .Read = "false"},
  };
  for (const tFormCase& c : cases) {
    for (const Root root :
         {TIniReg::rootIniFile, TIniReg::rootCurrentUser, TIniReg::rootLocalMachine}) {
      SCOPED_TRACE(std::string(c.Name) + " on root " + std::to_string(int(root)));
      TIniReg store;
      store.Create(IniPath());
      store.SetRootKey(root);
      ASSERT_TRUE(store.OpenKey("K", true));
      c.Write(store);
      if (root == TIniReg::rootCurrentUser) {
        EXPECT_EQ(RegStored(tRegRoot::CurrentUser, "K", "V"), c.CurrentUser);
      }
      if (root == TIniReg::rootLocalMachine) {
        EXPECT_EQ(RegStored(tRegRoot::LocalMachine, "K", "V"), c.LocalMachine);
      }
      // WriteIn closes an open registry key and Write does not, so opening K again brings both
      // kinds of case to the same state before the read.
      store.OpenKey("K", false);
      EXPECT_EQ(c.ReadBack(store), c.Read);
      store.Free();
      // Checked after Free, unlike the registry forms above, which are looked up while the store
      // is still in use.
      if (root == TIniReg::rootIniFile) {
        EXPECT_EQ(IniStored("K", "V"), c.Ini);
      }
    }
  }
}

// Shared by two tests that use Stored differently: for the ini file it is the text after "V=", for
// the registry only the value's name, shown in the trace. BadDataType says that the read must also
// report a message, besides giving back the default.
struct tReadCase {
  const char* Stored;  // nullptr: no entry
  std::function<QString(TIniReg&)> Read;
  QString Expected;
  bool BadDataType = false;
};

// Integers fall back to 5 and doubles to 9, which no valid text in the table yields, so a fallback
// is easy to tell from a parsed value. Booleans are read with both defaults for the same reason:
// "True" gives true or false just as the default does, which shows that an ini file's word is not
// understood, only its number.
TEST_F(IniReg, ReadsIniTextsByType) {
  const auto integer = [](TIniReg& s) { return Text(s.Read("V", 5)); };
  const auto boolTrue = [](TIniReg& s) { return Text(s.Read("V", true)); };
  const auto boolFalse = [](TIniReg& s) { return Text(s.Read("V", false)); };
  const auto dbl = [](TIniReg& s) { return Text(s.Read("V", 9.0)); };
  const auto int64 = [](TIniReg& s) { return Text(s.Read("V", int64_t(5))); };
  // The default is a plain literal on purpose. A pointer converts to bool more readily than to
  // QString, so if the call reached the Boolean overload, the missing entry would come back as
  // "true" instead of "d".
  const auto str = [](TIniReg& s) { return Text(s.Read("V", "d")); };
  // Decimal texts must fit a signed 32-bit Integer, so 2147483648 gives the default. Hex texts may
  // use all 32 bits and wrap: $FF00000F is 4278190095, less 4294967296 makes -16777201. $100000000
  // needs a 33rd bit and gives the default. Most unreadable texts fall back silently; only the
  // Double "x" reports a message, and an empty Double does not.
  const tReadCase cases[] = {
      {.Stored = "0x1F", .Read = integer, .Expected = "31"},
      {.Stored = "0X1f", .Read = integer, .Expected = "31"},
      {.Stored = "$1f", .Read = integer, .Expected = "31"},
      {.Stored = "-12", .Read = integer, .Expected = "-12"},
      {.Stored = "+7", .Read = integer, .Expected = "7"},
      {.Stored = "abc", .Read = integer, .Expected = "5"},
      {.Stored = "12abc", .Read = integer, .Expected = "5"},
      {.Stored = "", .Read = integer, .Expected = "5"},
      {.Stored = nullptr, .Read = integer, .Expected = "5"},
      {.Stored = "2147483648", .Read = integer, .Expected = "5"},
      {.Stored = "-2147483648", .Read = integer, .Expected = "-2147483648"},
      {.Stored = "$FF00000F", .Read = integer, .Expected = "-16777201"},  // a system colour
      {.Stored = "0x", .Read = integer, .Expected = "5"},
      {.Stored = "$100000000", .Read = integer, .Expected = "5"},
      {.Stored = "True", .Read = boolTrue, .Expected = "true"},
      {.Stored = "True", .Read = boolFalse, .Expected = "false"},
      {.Stored = "0", .Read = boolTrue, .Expected = "false"},
      {.Stored = "5", .Read = boolFalse, .Expected = "true"},
      {.Stored = "$0", .Read = boolTrue, .Expected = "false"},
      {.Stored = "0,25", .Read = dbl, .Expected = "0.25"},
      {.Stored = "0.25", .Read = dbl, .Expected = "0.25"},
      {.Stored = "1e3", .Read = dbl, .Expected = "1000"},
      {.Stored = "", .Read = dbl, .Expected = "9"},
      {.Stored = nullptr, .Read = dbl, .Expected = "9"},
      {.Stored = "x", .Read = dbl, .Expected = "9", .BadDataType = true},
      {.Stored = "0x10", .Read = int64, .Expected = "16"},
      {.Stored = "9223372036854775807", .Read = int64, .Expected = "9223372036854775807"},
      {.Stored = nullptr, .Read = int64, .Expected = "5"},
      {.Stored = nullptr, .Read = str, .Expected = "d"},
      {.Stored = "", .Read = str, .Expected = ""},
  };
  for (const tReadCase& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "(none)");
    // For nullptr the section is written without an entry, which keeps "no entry" apart from "V="
    // with an empty text. For strings the two differ: the first gives the default, the second an
    // empty string.
    WriteBytes(IniPath(), c.Stored ? QByteArray("[K]\nV=") + c.Stored + "\n" : QByteArray("[K]\n"));
    MessageCapture messages;
    TIniReg store;
    store.Create(IniPath());
    store.OpenKey("K", false);
    EXPECT_EQ(c.Read(store), c.Expected);
    store.Free();
    EXPECT_EQ(messages.Messages,
              c.BadDataType ? QStringList{"TIniReg.Read: Bad DataType\r\nKeyName=K\r\nValueName=V"}
                            : QStringList{});
  }
}

// Int64 is the exception among the number types: the text "abc" raises an error here, where an
// Integer quietly gives its default.
TEST_F(IniReg, Int64FromANonNumberRaisesAConversionError) {
  WriteBytes(IniPath(), "[K]\nV=abc\n");
  TIniReg store;
  store.Create(IniPath());
  store.OpenKey("K", false);
  // Written out instead of EXPECT_THROW because the text of the error is checked as well.
  try {
    store.Read("V", int64_t(1));
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid Int64 value");
  }
  // Also shows that the store can still be used after the error from Read: the next call gets as
  // far as converting the same text.
  EXPECT_THROW(store.ReadIn("K", "V", int64_t(1)), EConvertError);
  store.Free();
}

// The registry counterpart of the ini table, with stricter reporting: a value that exists but does
// not suit the type asked for gives the default and one message, while a missing value gives the
// default silently.
TEST_F(IniReg, ReadsRegistryValuesByType) {
  double twoAndHalf = 2.5;
  RegPut(tRegRoot::CurrentUser, "K", [&](TRegistry& r) {
    r.WriteString("S42", "42");
    r.WriteString("SHex", "0x1F");
    r.WriteString("SBad", "abc");
    r.WriteString("STrue", "TRUE");
    r.WriteString("SFalse", "false");
    r.WriteString("SNum", "2");
    r.WriteString("SZero", "0");
    r.WriteString("SDec", "1,5");
    r.WriteString("SEmpty", "");
    r.WriteInteger("D", 42);
    // The eight bytes of the double in memory order, the form in which the store itself keeps a
    // Double on the local machine.
    r.WriteBinaryData("B", QByteArray(reinterpret_cast<const char*>(&twoAndHalf), 8));
    // Two bytes cannot hold a double, so reading this one must be refused by its length although
    // its registry type is right.
    r.WriteBinaryData("Short", QByteArray("\x01\x02", 2));
  });
  // Builds a reader for one value name. The inner lambda copies the pointer n, which stays valid
  // because each name is a string literal.
  const auto integer = [](const char* n) { return [=](TIniReg& s) { return Text(s.Read(n, 5)); }; };
  const auto boolean = [](const char* n, bool d) {
    return [=](TIniReg& s) { return Text(s.Read(n, d)); };
  };
  const auto dbl = [](const char* n) { return [=](TIniReg& s) { return Text(s.Read(n, 9.0)); }; };
  const auto str = [](const char* n) { return [=](TIniReg& s) { return Text(s.Read(n, "d")); }; };
  // Differences from the ini file: the words TRUE and false are understood in either case, and an
  // empty text read as Double is reported. A number kind is not converted into another type
  // either: the REG_DWORD D reads as Integer and Boolean, but not as Double or string.
  const tReadCase cases[] = {
      {.Stored = "S42", .Read = integer("S42"), .Expected = "42"},
      {.Stored = "SHex", .Read = integer("SHex"), .Expected = "31"},
      {.Stored = "SBad", .Read = integer("SBad"), .Expected = "5", .BadDataType = true},
      {.Stored = "D", .Read = integer("D"), .Expected = "42"},
      {.Stored = "B", .Read = integer("B"), .Expected = "5", .BadDataType = true},
      {.Stored = "missing", .Read = integer("missing"), .Expected = "5"},
      {.Stored = "STrue", .Read = boolean("STrue", false), .Expected = "true"},
      {.Stored = "SFalse", .Read = boolean("SFalse", true), .Expected = "false"},
      {.Stored = "SNum", .Read = boolean("SNum", false), .Expected = "true"},
      {.Stored = "SZero", .Read = boolean("SZero", true), .Expected = "false"},
      {.Stored = "D", .Read = boolean("D", false), .Expected = "true"},
      {.Stored = "B", .Read = boolean("B", false), .Expected = "false", .BadDataType = true},
      {.Stored = "SBad", .Read = boolean("SBad", true), .Expected = "true", .BadDataType = true},
      {.Stored = "SDec", .Read = dbl("SDec"), .Expected = "1.5"},
      {.Stored = "SEmpty", .Read = dbl("SEmpty"), .Expected = "9", .BadDataType = true},
      {.Stored = "B", .Read = dbl("B"), .Expected = "2.5"},
      {.Stored = "Short", .Read = dbl("Short"), .Expected = "9", .BadDataType = true},
      {.Stored = "D", .Read = dbl("D"), .Expected = "9", .BadDataType = true},
      {.Stored = "S42", .Read = str("S42"), .Expected = "42"},
      {.Stored = "D", .Read = str("D"), .Expected = "d", .BadDataType = true},
      {.Stored = "missing", .Read = str("missing"), .Expected = "d"},
  };
  for (const tReadCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    MessageCapture messages;
    TIniReg store;
    // An empty file name puts the store on the current user, where RegPut has placed the values.
    store.Create("");
    ASSERT_TRUE(store.OpenKey("K", false));
    EXPECT_EQ(c.Read(store), c.Expected);
    store.Free();
    // Only the number of messages is checked here; their wording is the subject of the next test
    // and of the ini table.
    EXPECT_EQ(messages.Messages.size(), c.BadDataType ? 1 : 0);
  }
}

// ReadIn reads from B, yet the message names A, the key last opened with OpenKey. Whoever reads
// such a message must not take KeyName for the key of the failing ReadIn.
TEST_F(IniReg, BadDataTypeNamesTheOpenKeyEvenForReadIn) {
  RegPut(tRegRoot::CurrentUser, "B", [](TRegistry& r) { r.WriteBinaryData("Bin", "xy"); });
  MessageCapture messages;
  TIniReg store;
  store.Create("");
  store.OpenKey("A", true);
  EXPECT_EQ(store.ReadIn("B", "Bin", 3), 3);
  EXPECT_EQ(messages.Messages,
            QStringList{"TIniReg.Read: Bad DataType\r\nKeyName=A\r\nValueName=Bin"});
  store.Free();
}

struct tErrorCase {
  const char* Name;
  std::function<void(TIniReg&, const QString&)> Call;  // gets the ini file name
  const char* Message;
};

// Covers calls in the wrong order, roots and keys that are not allowed, and calls that the access
// mask forbids. Each must raise ERegistryException with exactly the listed text.
TEST_F(IniReg, MisuseRaisesRegistryErrors) {
  const char* noRoot = "TIniReg: Root not defined";
  const char* noKey = "TIniReg: Key missing";
  const char* denied = "TIniReg: Access not allowed";
  QStringList list;
  const auto ini = [](TIniReg& s, const QString& f) { s.Create(f); };
  // Opens K after setting the mask, so that a refused Read or Write fails because of the mask and
  // not earlier for want of an open key.
  const auto masked = [](TIniReg& s, const QString& f, uint32_t mask) {
    s.Create(f);
    s.SetAccessMode(mask);
    s.OpenKey("K", false);
  };
  // The masks are sums of bits. Mask 1 lets no write, DeleteKey or CreateKey through; 3 adds 2 but
  // still lacks 4, and CreateKey is refused; 2 and 6 lack 1, and reading is refused. These cases
  // run on the ini root, where the store raises the access error itself.
  const tErrorCase cases[] = {
      {"before Create", [](TIniReg& s, const QString&) { s.OpenKey("K", false); }, noRoot},
      {"a second Free",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.Free();
         s.Free();
       },
       noRoot},
      {"Read after Free",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.Free();
         s.Read("V", 0);
       },
       noRoot},
      {"Read without key",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.Read("V", 0);
       },
       noKey},
      {"Write without key",
       [](TIniReg& s, const QString&) {
         s.Create("");
         s.Write("V", "x");
       },
       noKey},
      {"ReadIn with empty key",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.ReadIn("", "V", 0);
       },
       noKey},
      {"WriteIn with empty key",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.WriteIn("", "V", 0);
       },
       noKey},
      {"GetKeys with empty key",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.GetKeys("", list);
       },
       noKey},
      {"GetNamesValues with empty key",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.GetNamesValues("", list);
       },
       noKey},
      {"SetRootKey(rootNull)",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.SetRootKey(TIniReg::rootNull);
       },
       "TIniReg: rootNull not allowed"},
      {"MultiSearchOn(rootNull)",
       [&](TIniReg& s, const QString& f) {
         ini(s, f);
         s.MultiSearchOn(TIniReg::rootNull);
       },
       "TIniReg: rootNull not allowed"},
      {"SetRootKey(rootIniFile) without file",
       [](TIniReg& s, const QString&) {
         s.Create("");
         s.SetRootKey(TIniReg::rootIniFile);
       },
       "TIniReg: SetRootKey(rootIniFile) benötigt Create mit FileName"},
      {"MultiSearchOn(rootIniFile) without file",
       [](TIniReg& s, const QString&) {
         s.Create("");
         s.MultiSearchOn(TIniReg::rootIniFile);
       },
       "TIniReg: MultiSearchOn(rootIniFile) benötigt Create mit FileName"},
      {"Write read-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 1);
         s.Write("V", 1);
       },
       denied},
      {"WriteIn read-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 1);
         s.WriteIn("K", "V", 1.0);
       },
       denied},
      {"DeleteKey read-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 1);
         s.DeleteKey("K");
       },
       denied},
      {"CreateKey read-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 1);
         s.CreateKey("K");
       },
       denied},
      {"CreateKey without bit 4",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 3);
         s.CreateKey("K");
       },
       denied},
      {"Read write-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 2);
         s.Read("V", "d");
       },
       denied},
      {"ReadIn write-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 6);
         s.ReadIn("K", "V", true);
       },
       denied},
      {"GetNamesValues write-only",
       [&](TIniReg& s, const QString& f) {
         masked(s, f, 2);
         s.GetNamesValues("K", list);
       },
       denied},
      {"GetNamesValues on the local machine",
       [&](TIniReg& s, const QString&) {
         s.Create("");
         s.SetRootKey(TIniReg::rootLocalMachine);
         s.GetNamesValues("K", list);
       },
       "TIniReg: Access not implemented yet"},
  };
  for (const tErrorCase& c : cases) {
    // A new store for each case, so that the root, key or mask set by one cannot decide how the
    // next one fails.
    TIniReg store;
    try {
      c.Call(store, IniPath());
      ADD_FAILURE() << c.Name << ": nothing raised";
    } catch (const ERegistryException& e) {
      // The expected texts are UTF-8 and two of them contain an umlaut, which a Latin-1 conversion
      // would turn into two characters.
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
    }
  }
  // The test does not write the file itself, so its mere existence would show that a refused call,
  // or the Free in two of the cases, had written something.
  EXPECT_FALSE(QFile::exists(IniPath())) << "no failed call changed the file";
}

// An error must leave root, open key and mask as they were: after the refused SetRootKey the store
// is still on the ini file, and after the refused Write the key can still be read.
TEST_F(IniReg, AFailingCallKeepsTheStoresState) {
  TIniReg store;
  store.Create(IniPath());
  EXPECT_THROW(store.SetRootKey(TIniReg::rootNull), ERegistryException);
  EXPECT_EQ(store.GetRootKey(), TIniReg::rootIniFile);
  // KEY_QUERY_VALUE has the value 1, the same read-only mask that the error table above passes as
  // a number.
  store.SetAccessMode(KEY_QUERY_VALUE);
  store.OpenKey("K", false);
  EXPECT_THROW(store.Write("V", 1), ERegistryException);
  EXPECT_EQ(store.Read("V", 7), 7) << "reads work under the read-only mask";
  EXPECT_FALSE(store.KeyIsReadOnly()) << "never on the ini root";
  store.Free();
  EXPECT_FALSE(QFile::exists(IniPath()));
}

// A search asks where a key already exists, which does not go together with creating it. This
// mistake is reported by another kind of exception than the other misuses.
TEST_F(IniReg, MultiSearchWithCanCreateIsAGeneralError) {
  TIniReg store;
  store.Create(IniPath());
  store.MultiSearchOn(TIniReg::rootIniFile);
  try {
    store.OpenKey("K", true);
    ADD_FAILURE() << "nothing raised";
  } catch (const ERegistryException&) {
    ADD_FAILURE() << "must not be a registry error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TIniReg: MultiSearch UND CanCreate ist sinnlos");
  }
  store.Free();
}

// On the ini root OpenKey succeeds even without permission to create and without the section,
// which comes into being with the first write. The registry differs: there opening a missing key
// this way returns false.
TEST_F(IniReg, MissingSectionOpensAndWritesTheCommonLayout) {
  TIniReg store;
  store.Create(IniPath());
  EXPECT_TRUE(store.OpenKey("Program", false));
  EXPECT_TRUE(store.Read("Menu", true));
  store.Write("Menu", false);
  store.Free();
  EXPECT_EQ(ReadBytes(IniPath()), "[Program]\nMenu=0\n\n");

  store.Create(IniPath());
  // The second argument leaves the key open when it is found, so the Read below needs no OpenKey.
  // The same store object may be used again after Free, once Create has been called.
  EXPECT_TRUE(store.KeyExists("PROGRAM", true));
  EXPECT_FALSE(store.Read("menu", true)) << "names compare without case";
  store.Free();
  EXPECT_EQ(ReadBytes(IniPath()), "[Program]\nMenu=0\n\n") << "nothing changed, nothing written";
}

TEST_F(IniReg, CreateWithoutFileUsesTheCurrentUser) {
  TIniReg store;
  store.Create("");
  EXPECT_EQ(store.GetRootKey(), TIniReg::rootCurrentUser);
  EXPECT_TRUE(store.OpenKey("K", true));
  store.Write("V", "x");
  store.Free();
  EXPECT_EQ(RegStored(tRegRoot::CurrentUser, "K", "V"), "REG_SZ:x");
}

TEST_F(IniReg, ReadInClosesTheOpenKeyOnEveryRoot) {
  for (const Root root : {TIniReg::rootIniFile, TIniReg::rootCurrentUser}) {
    TIniReg store;
    store.Create(IniPath());
    store.SetRootKey(root);
    ASSERT_TRUE(store.OpenKey("K", true));
    // The key Other does not exist, and the read just gives its default. Still K is closed by it,
    // so code that mixes ReadIn with Read has to open its key again.
    store.ReadIn("Other", "V", 0);
    EXPECT_THROW(store.Read("V", 0), ERegistryException) << int(root);
    store.Free();
  }
}

// On the ini root W still goes to K after the WriteIn, on the registry root the same sequence
// leaves no open key and Write raises an error.
TEST_F(IniReg, WriteInKeepsTheIniKeyButClosesTheRegistryKey) {
  TIniReg store;
  store.Create(IniPath());
  store.OpenKey("K", false);
  store.WriteIn("Other", "V", 1);
  EXPECT_NO_THROW(store.Write("W", 2));
  store.SetRootKey(TIniReg::rootCurrentUser);
  store.OpenKey("K", true);
  store.WriteIn("Other", "V", 1);
  EXPECT_THROW(store.Write("W", 2), ERegistryException);
  store.Free();
  // K was opened first but stands second, since opening a section writes nothing; the order is
  // that of the first writes. W appears once, from the ini half of the test.
  EXPECT_EQ(ReadBytes(IniPath()), "[Other]\nV=1\n\n[K]\nW=2\n\n");
}

// Guards against a write landing in the wrong place: if A stayed open after the failed OpenKey, V
// would be stored there without any sign of an error.
TEST_F(IniReg, AFailedOpenKeyLeavesNoEarlierKeyForWrites) {
  TIniReg store;
  store.Create("");
  ASSERT_TRUE(store.OpenKey("A", true));
  EXPECT_FALSE(store.OpenKey("Missing", false));
  EXPECT_THROW(store.Write("V", 1), ERegistryException);
  store.Free();
  // "missing" and not "no key": A was created and is still there, only without V.
  EXPECT_EQ(RegStored(tRegRoot::CurrentUser, "A", "V"), "missing");
}

TEST_F(IniReg, AccessMaskGovernsRegistryKeys) {
  TIniReg store;
  store.Create("");
  store.OpenKey("K", true);
  EXPECT_FALSE(store.KeyIsReadOnly());
  // KeyIsReadOnly finds its answer by a trial write under this name. The name has to be the one it
  // uses, or this check would pass without proving anything.
  EXPECT_FALSE(store.ValueExists("WriteTest82346779283")) << "the probe is removed again";
  store.SetAccessMode(KEY_READ);
  // Opened again after the mask has changed, so that the key is held with reading rights only. On
  // a registry root the Write then fails with the registry's own message, not with the "Access not
  // allowed" that the ini root gives.
  EXPECT_TRUE(store.OpenKey("K", false));
  try {
    store.Write("V", "x");
    ADD_FAILURE() << "written through a read-only key";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to set data for 'V'");
  }
  EXPECT_TRUE(store.KeyIsReadOnly());
  store.Free();
}

// An unwritable root is not an error for the store: CreateKey and OpenKey return false, and ReadIn
// still gives its default.
TEST_F(IniReg, ARootThatCannotBeWrittenIsReadOnly) {
  WriteBytes(Path("blocked"), "x");
  // No folder can be created below a regular file, so the machine's root cannot be written
  // whatever rights the user running the test has. The variable is set before the store is
  // created.
  qputenv("XDG_CONFIG_DIRS", Path("blocked").toUtf8());  // the machine's folder lies below a file
  TIniReg store;
  store.Create("");
  store.SetRootKey(TIniReg::rootLocalMachine);
  EXPECT_FALSE(store.CreateKey("K"));
  EXPECT_FALSE(store.OpenKey("K", true));
  EXPECT_TRUE(store.KeyIsReadOnly());
  EXPECT_EQ(store.ReadIn("K", "V", 4), 4);
  store.Free();
}

// One list serves all calls, which shows that GetKeys and GetNamesValues replace its content
// rather than add to it.
TEST_F(IniReg, KeysAndListsOnBothBackEnds) {
  WriteBytes(IniPath(), "[A]\nx=1\nflag\n[B]\n");
  RegPut(tRegRoot::CurrentUser, "R", [](TRegistry& r) {
    r.WriteString("s", "text");
    r.WriteInteger("n", 3);
  });
  ASSERT_TRUE(TRegistry().CreateKey(MainKey + "R\\Sub"));
  MessageCapture messages;
  TIniReg store;
  store.Create(IniPath());
  QStringList list;
  // The ini file has no nested keys, so the name is not used there beyond having to be non-empty.
  // On the registry root below, the same call lists the keys under R.
  store.GetKeys("anything", list);
  EXPECT_EQ(list, (QStringList{"A", "B"})) << "every section of the file";
  store.GetNamesValues("a", list);
  EXPECT_EQ(list, (QStringList{"x=1", "flag"}));
  EXPECT_TRUE(store.KeyExists("B", false));
  EXPECT_TRUE(store.DeleteKey("b"));
  EXPECT_FALSE(store.KeyExists("B", false));

  store.SetRootKey(TIniReg::rootCurrentUser);
  store.GetKeys("R", list);
  EXPECT_EQ(list, QStringList{"Sub"});
  store.GetNamesValues("R", list);
  // Values are read as strings, so the REG_DWORD n yields its name alone and a bad-type message.
  // KeyName is empty in that message because no key is open: GetNamesValues was given its key by
  // name.
  EXPECT_EQ(list, (QStringList{"s=text", "n"}));
  EXPECT_EQ(messages.Messages,
            QStringList{"TIniReg.Read: Bad DataType\r\nKeyName=\r\nValueName=n"});
  EXPECT_TRUE(store.DeleteKey("R"));
  EXPECT_FALSE(TRegistry().KeyExists(MainKey + "R\\Sub")) << "sub-keys go with their key";

  // Takes the place of the whole prefix, so K now lies at Other\K and no longer below MainKey.
  store.SetMainKey("Other\\");
  store.OpenKey("K", true);
  store.Write("V", 1);
  EXPECT_TRUE(TRegistry().KeyExists("Other\\K"));
  store.ClearIniFile();  // works from any root
  store.Free();
  EXPECT_EQ(ReadBytes(IniPath()), "");
}

// States where key X exists before the search and where the store must stand after it. The search
// goes from the ini file to the current user to the local machine and begins at Start, without
// going back to earlier roots.
struct tMultiCase {
  const char* Name;
  bool InIni = false, InUser = false, InMachine = false;  // where key X is
  Root Start;                                             // where the search starts
  bool Found;
  Root Ends;  // the root the store is on afterwards
};

TEST_F(IniReg, MultiSearchWalksTheRootsAndStaysWhereItFound) {
  // In a search the ini file counts only if it really has the section, unlike a plain OpenKey;
  // otherwise the first case could not reach the machine. In "not found" X is in the ini file, but
  // the search starts at the user and misses it. The store then returns to the ini root, where
  // Create had put it, not to Start.
  const tMultiCase cases[] = {
      {.Name = "only the machine has it",
       .InMachine = true,
       .Start = TIniReg::rootIniFile,
       .Found = true,
       .Ends = TIniReg::rootLocalMachine},
      {.Name = "the ini file comes first",
       .InIni = true,
       .InUser = true,
       .InMachine = true,
       .Start = TIniReg::rootIniFile,
       .Found = true,
       .Ends = TIniReg::rootIniFile},
      {.Name = "a start at the user skips the file",
       .InIni = true,
       .InUser = true,
       .Start = TIniReg::rootCurrentUser,
       .Found = true,
       .Ends = TIniReg::rootCurrentUser},
      {.Name = "a start at the machine looks only there",
       .InUser = true,
       .InMachine = true,
       .Start = TIniReg::rootLocalMachine,
       .Found = true,
       .Ends = TIniReg::rootLocalMachine},
      {.Name = "not found: back to the root it was on",
       .InIni = true,
       .Start = TIniReg::rootCurrentUser,
       .Found = false,
       .Ends = TIniReg::rootIniFile},
      {.Name = "nowhere",
       .Start = TIniReg::rootIniFile,
       .Found = false,
       .Ends = TIniReg::rootIniFile},
  };
  for (const tMultiCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(IniPath(), c.InIni ? "[X]\nv=ini\n" : "");
    for (const tRegRoot r : {tRegRoot::CurrentUser, tRegRoot::LocalMachine}) {
      TRegistry reg(r);
      // Removes what an earlier case left behind. The result is not checked, because the key is
      // often not there.
      reg.DeleteKey(MainKey + "X");
      if ((r == tRegRoot::CurrentUser && c.InUser) ||
          (r == tRegRoot::LocalMachine && c.InMachine)) {
        ASSERT_TRUE(reg.CreateKey(MainKey + "X"));
      }
    }
    TIniReg store;
    store.Create(IniPath());
    store.MultiSearchOn(c.Start);
    EXPECT_EQ(store.OpenKey("X", false), c.Found);
    EXPECT_EQ(store.GetRootKey(), c.Ends);
    if (!c.Found) {
      EXPECT_THROW(store.Read("v", 0), ERegistryException) << "no key is left open";
    }
    store.Free();
  }
}

// A search decides the target of later writes as well. The 5 goes to the machine, in that root's
// own form as a REG_DWORD, and the ini file is not even created although the search started there.
TEST_F(IniReg, MultiSearchWritesGoWhereTheKeyWasFound) {
  ASSERT_TRUE(TRegistry(tRegRoot::LocalMachine).CreateKey(MainKey + "X"));
  TIniReg store;
  store.Create(IniPath());
  store.MultiSearchOn(TIniReg::rootIniFile);
  ASSERT_TRUE(store.KeyExists("X", true));
  EXPECT_EQ(store.GetRootKey(), TIniReg::rootLocalMachine);
  store.Write("v", 5);
  store.Free();
  EXPECT_EQ(RegStored(tRegRoot::LocalMachine, "X", "v"), "REG_DWORD:5");
  EXPECT_FALSE(QFile::exists(IniPath()));
}

// For ReadIn the search asks for key and value together: X exists in the ini file without v, so
// the search moves on to the user. When no root has the value, the default is returned and the
// store stays on the root of the last success.
TEST_F(IniReg, MultiSearchReadInLooksForTheValue) {
  WriteBytes(IniPath(), "[X]\nother=1\n");
  RegPut(tRegRoot::CurrentUser, "X", [](TRegistry& r) { r.WriteString("v", "user"); });
  TIniReg store;
  store.Create(IniPath());
  store.MultiSearchOn(TIniReg::rootIniFile);
  EXPECT_EQ(store.ReadIn("X", "v", "d"), "user") << "the section alone is not enough";
  EXPECT_EQ(store.GetRootKey(), TIniReg::rootCurrentUser);
  EXPECT_EQ(store.ReadIn("X", "nowhere", "d"), "d");
  EXPECT_EQ(store.GetRootKey(), TIniReg::rootCurrentUser);
  store.Free();
}

// Once a search is switched on, a missing string is reported as a bad type, whereas without one
// the same read gives its default silently. The returned value is the default in both cases.
TEST_F(IniReg, MultiSearchStringReadOfAMissingValueIsABadDataType) {
  ASSERT_TRUE(TRegistry().CreateKey(MainKey + "X"));
  MessageCapture messages;
  TIniReg store;
  store.Create("");
  store.MultiSearchOn(TIniReg::rootCurrentUser);
  ASSERT_TRUE(store.OpenKey("X", false));
  EXPECT_EQ(store.Read("missing", "d"), "d");
  EXPECT_EQ(messages.Messages,
            QStringList{"TIniReg.Read: Bad DataType\r\nKeyName=X\r\nValueName=missing"});
  store.Free();
}

// Changes the process-wide default locale for the life of one object. saved_ takes the old default
// before the constructor's body sets the new one, and the destructor puts it back even when an
// ASSERT leaves the test early.
class DefaultLocale {
 public:
  explicit DefaultLocale(const QLocale& Locale) : saved_(QLocale()) { QLocale::setDefault(Locale); }
  ~DefaultLocale() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

TEST_F(IniReg, DoublesReadWithEitherSeparatorWhateverTheLocale) {
  const struct {
    QLocale Locale;
    const char* DecimalPoint;
  } locales[] = {
      {QLocale::c(), "."},
      {QLocale(QLocale::German, QLocale::Germany), ","},
      {QLocale(QLocale::Arabic, QLocale::Egypt), "\u066B"},  // neither point nor comma
  };
  WriteBytes(IniPath(), "[K]\ncomma=0,25\npoint=0.25\n");
  RegPut(tRegRoot::CurrentUser, "K", [](TRegistry& r) {
    r.WriteString("point", "1.5");
    r.WriteString("comma", "1,5");
  });
  for (const auto& l : locales) {
    // Lives for one pass of the loop, so the previous default is back before the next locale is
    // set.
    const DefaultLocale locale(l.Locale);
    SCOPED_TRACE(QLocale().name().toStdString());
    // Makes sure the locale really brings the separator this case is about; with other locale data
    // the checks below would pass without testing it.
    ASSERT_EQ(QLocale().decimalPoint(), QString::fromUtf8(l.DecimalPoint));
    MessageCapture messages;
    TIniReg store;
    store.Create(IniPath());
    store.OpenKey("K", false);
    EXPECT_EQ(store.Read("comma", 0.0), 0.25);
    EXPECT_EQ(store.Read("point", 0.0), 0.25);
    store.Write("written", 0.25);
    // Read back as a string to see the stored text itself; reading it as a Double would accept a
    // comma just as well.
    EXPECT_EQ(store.Read("written", QString()), "0.250000000000") << "always a point";
    store.SetRootKey(TIniReg::rootCurrentUser);
    // The key opened on the ini root does not serve for the registry, so K is opened again after
    // the change of root.
    store.OpenKey("K", false);
    EXPECT_EQ(store.Read("point", 0.0), 1.5);
    EXPECT_EQ(store.Read("comma", 0.0), 1.5);
    store.Free();
    EXPECT_EQ(messages.Messages, QStringList{});
  }
}

}  // namespace
