/*
 * TRegistry keeps each root in a JSON file below the configuration folders, and these tests
 * compare its calls with the bytes of that file. A key is opened first, and value calls then work
 * on it with the rights it was opened with. Changes reach the disk at once and are seen by other
 * objects on the same root. Failed key operations return false, while failed reads and writes of
 * values throw ERegistryException.
 */
#include "SettingsEnv.h"

#include "settings/Registry.h"

#include <QDir>

namespace {

using Registry = SettingsTest;

TEST_F(Registry, RootFilesFollowTheConfigFolders) {
  EXPECT_EQ(TRegistry::RootFile(tRegRoot::CurrentUser),
            Path("config/Kellerwerk/Korvo/registry-current-user.json"));
  EXPECT_EQ(TRegistry::RootFile(tRegRoot::LocalMachine),
            Path("system/Kellerwerk/Korvo/registry-local-machine.json"));
  // The relative entry is skipped and the first absolute one is taken, so /third plays no part.
  // With the variable unset, the standard /etc/xdg applies.
  qputenv("XDG_CONFIG_DIRS", "relative:" + Path("second").toUtf8() + ":/third");
  EXPECT_EQ(TRegistry::RootFile(tRegRoot::LocalMachine),
            Path("second/Kellerwerk/Korvo/registry-local-machine.json"));
  qunsetenv("XDG_CONFIG_DIRS");
  EXPECT_EQ(TRegistry::RootFile(tRegRoot::LocalMachine),
            "/etc/xdg/Kellerwerk/Korvo/registry-local-machine.json");
}

TEST_F(Registry, WritesItsDocumentedFileFormat) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Kellerwerk\\Korvo", true));
  reg.WriteString("Name", "Struktogramm \"1\"");
  // A negative number is stored as its unsigned 32-bit value: -1 becomes 4294967295, and
  // ReadInteger turns it back into -1.
  reg.WriteInteger("Size", -1);
  reg.WriteBinaryData("Zoom", QByteArray("\x00\xff", 2));
  // The file is read while reg is still open, so each write must already have been saved. Members
  // appear in alphabetical order, as QJsonObject sorts them, and a key without subkeys or values
  // has no such list.
  EXPECT_EQ(ReadBytes(TRegistry::RootFile(tRegRoot::CurrentUser)), R"({
    "format": "Kellerwerk registry",
    "keys": [
        {
            "keys": [
                {
                    "keys": [
                        {
                            "name": "Korvo",
                            "values": [
                                {
                                    "data": "Struktogramm \"1\"",
                                    "name": "Name",
                                    "type": "REG_SZ"
                                },
                                {
                                    "data": 4294967295,
                                    "name": "Size",
                                    "type": "REG_DWORD"
                                },
                                {
                                    "data": "00ff",
                                    "name": "Zoom",
                                    "type": "REG_BINARY"
                                }
                            ]
                        }
                    ],
                    "name": "Kellerwerk"
                }
            ],
            "name": "Software"
        }
    ],
    "version": 1
}
)");
  TRegistry other;
  ASSERT_TRUE(other.OpenKeyReadOnly("software\\KELLERWERK\\korvo"));
  EXPECT_EQ(other.ReadString("name"), "Struktogramm \"1\"");
  EXPECT_EQ(other.ReadInteger("SIZE"), -1);
  EXPECT_EQ(other.ReadBinaryData("zoom"), QByteArray("\x00\xff", 2));
  EXPECT_EQ(other.GetValueNames(), (QStringList{"Name", "Size", "Zoom"}));
}

TEST_F(Registry, NamesKeepTheirCaseAndStoresSeeEachOthersChanges) {
  TRegistry a, b;
  ASSERT_TRUE(a.OpenKey("Soft\\Key", true));
  ASSERT_TRUE(b.OpenKey("SOFT\\KEY", false));
  a.WriteString("Value", "1");
  // b opened its key before the value existed and still sees it without opening the key again.
  EXPECT_EQ(b.ReadString("value"), "1");
  b.WriteString("VALUE", "2");
  EXPECT_EQ(a.ReadString("Value"), "2");
  EXPECT_EQ(a.GetValueNames(), QStringList{"Value"}) << "replaced, not added";
  // Paths start at the root, not at the open key: with Soft\Key open, "soft" would not be found
  // below it.
  ASSERT_TRUE(a.OpenKeyReadOnly("soft"));
  EXPECT_EQ(a.GetKeyNames(), QStringList{"Key"});
  EXPECT_TRUE(b.DeleteValue("value"));
  EXPECT_FALSE(b.ValueExists("Value"));
  EXPECT_FALSE(b.DeleteKey("")) << "the root stays";
  // Deleting a key takes its subkeys along, including the one b has open. A later write through b
  // must fail and not bring the key back.
  EXPECT_TRUE(b.DeleteKey("Soft"));
  EXPECT_FALSE(a.KeyExists("Soft\\Key"));
  EXPECT_THROW(b.WriteString("Value", "3"), ERegistryException) << "its key is gone";
}

TEST_F(Registry, TheOpenMaskDecidesWhatAKeyAllows) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteInteger("n", 1);
  // Opening the same key again replaces its rights, so the write that worked above is now refused.
  ASSERT_TRUE(reg.OpenKeyReadOnly("K"));
  EXPECT_EQ(reg.ReadInteger("n"), 1);
  EXPECT_THROW(reg.WriteInteger("n", 2), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("n"));
  // Access takes effect at the next OpenKey. With only the right to set values, queries act as if
  // nothing were there, while writing works.
  reg.Access = KEY_SET_VALUE;
  ASSERT_TRUE(reg.OpenKey("K", false));
  EXPECT_FALSE(reg.ValueExists("n")) << "no right to query";
  EXPECT_TRUE(reg.GetKeyNames().isEmpty());
  reg.WriteInteger("n", 3);
  // OpenKeyReadOnly uses its own mask and not Access, so reading is possible again.
  ASSERT_TRUE(reg.OpenKeyReadOnly("K"));
  EXPECT_EQ(reg.ReadInteger("n"), 3);
  EXPECT_THROW(reg.ReadString("n"), ERegistryException) << "not a text";
}

TEST_F(Registry, AMalformedFileReadsEmptyAndIsNeverOverwritten) {
  // One break per text: no JSON, foreign format, unknown version, unknown type, number below the
  // unsigned range, a non-hex digit, two names equal except for case, a backslash inside a name,
  // and an object in place of a list.
  const char* bad[] = {
      "not json",
      R"({"format": "other", "version": 1})",
      R"({"format": "Kellerwerk registry", "version": 2})",
      R"({"format": "Kellerwerk registry", "version": 1, "values": [{"name": "a", "type": "REG_QWORD", "data": 1}]})",
      R"({"format": "Kellerwerk registry", "version": 1, "values": [{"name": "a", "type": "REG_DWORD", "data": -1}]})",
      R"({"format": "Kellerwerk registry", "version": 1, "values": [{"name": "a", "type": "REG_BINARY", "data": "0g"}]})",
      R"({"format": "Kellerwerk registry", "version": 1, "keys": [{"name": "A"}, {"name": "a"}]})",
      R"({"format": "Kellerwerk registry", "version": 1, "keys": [{"name": "A\\B"}]})",
      R"({"format": "Kellerwerk registry", "version": 1, "keys": {}})",
  };
  const QString file = TRegistry::RootFile(tRegRoot::CurrentUser);
  // No registry has written yet, so the folder is created here.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    WriteBytes(file, text);
    TRegistry reg;
    EXPECT_TRUE(reg.IsReadOnly());
    // One text does contain a key A, but an error anywhere rejects the whole file, so no part of
    // it shows.
    EXPECT_FALSE(reg.KeyExists("A"));
    EXPECT_FALSE(reg.CreateKey("A"));
    EXPECT_FALSE(reg.OpenKey("A", true));
    EXPECT_EQ(ReadBytes(file), text);
  }
  WriteBytes(file, "");
  EXPECT_FALSE(TRegistry().IsReadOnly()) << "an empty file is an empty registry";
}

TEST_F(Registry, ARootBelowARegularFileIsReadOnly) {
  WriteBytes(Path("system"), "a file where the folder should be");
  TRegistry reg(tRegRoot::LocalMachine);
  EXPECT_TRUE(reg.IsReadOnly());
  EXPECT_FALSE(reg.CreateKey("K"));
  // The empty path means the root key itself, which exists even without a file; what fails is the
  // request for write rights.
  EXPECT_FALSE(reg.OpenKey("", false)) << "the full mask asks for write rights";
  ASSERT_TRUE(reg.OpenKeyReadOnly(""));
  EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
  EXPECT_FALSE(TRegistry(tRegRoot::CurrentUser).IsReadOnly()) << "the other root is untouched";
}

TEST_F(Registry, AFailedWriteLeavesTheOldFileAndTheOldValue) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("v", "old");
  const QString file = TRegistry::RootFile(tRegRoot::CurrentUser);
  const QByteArray before = ReadBytes(file);
  {
    // The present file would still fit with 16 bytes to spare, but not one with a value of 4096
    // characters.
    const FileSizeLimit limit(before.size() + 16);
    try {
      reg.WriteString("v", QString(4096, u'n'));
      ADD_FAILURE() << "the write must fail";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), "Failed to set data for 'v'");
    }
  }
  EXPECT_EQ(ReadBytes(file), before);
  // Memory has to go back to the old value as well, or this object would show data that the file
  // does not hold.
  EXPECT_EQ(reg.ReadString("v"), "old") << "the change is dropped in memory too";
}

}  // namespace
