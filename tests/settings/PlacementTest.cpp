/*
 * SaveFormPlacement and LoadFormPlacement run against a fake window, with Forms.ini in a temporary
 * data folder between them. The window's name selects the section, and the global DataDir selects
 * the folder, so the fixture sets it before each test. Tests either save and look at the bytes, or
 * prepare a section, load it and look at the window's fields. The fake also logs some of the
 * calls, because their order matters as well as the final values.
 */
#include "SettingsEnv.h"

#include "settings/UtilitiesDx.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace {

// A window without a screen: it keeps what it is given and logs what the placement does.
class FakeWindow : public IPlacementWindow {
 public:
  QString Name() const override { return "frmKorvo"; }
  int32_t PixelsPerInch() const override { return DesignPPI; }
  int32_t CurrentPPI() const override { return MonitorPPI; }
  QString StyleName() const override { return Style; }
  void SetStyleName(const QString& s) override { Style = s; }
  TColor Color() const override { return WindowColor; }
  void SetColor(TColor c) override { WindowColor = c; }
  QString FontName() const override { return Font; }
  void SetFontName(const QString& n) override { Font = n; }
  TColor FontColor() const override { return TextColor; }
  void SetFontColor(TColor c) override { TextColor = c; }
  int32_t FontHeight() const override { return TextHeight; }
  void SetFontHeight(int32_t h) override { TextHeight = h; }
  tWindowBounds Bounds() const override { return Place; }
  // Each call is logged, even one that repeats the same bounds, so a test sees how often the
  // window is moved.
  void SetBounds(const tWindowBounds& b) override {
    Place = b;
    Log.append("bounds");
  }
  bool Maximized() const override { return IsMaximized; }
  void SetMaximized(bool m) override {
    IsMaximized = m;
    Log.append(m ? "maximise" : "normal");
  }
  void SetPositionDesigned() override { Log.append("designed"); }
  void SetDrawingSuspended(bool s) override { Log.append(s ? "suspend" : "resume"); }
  // There is one monitor, so the rectangle asked about does not matter.
  tMonitorInfo MonitorNearest(const TRect&) const override { return {Screen, MonitorPPI}; }
  // Only the request is recorded. Bounds and font height stay as they are, so scaled values found
  // in a test come from the placement code itself.
  void ScaleForPPI(int32_t ppi) override { ScaledTo = ppi; }

  int32_t DesignPPI = 96;
  int32_t MonitorPPI = 96;
  TRect Screen{0, 0, 1920, 1080};
  QString Style = "Windows";
  TColor WindowColor = clBtnFace;
  QString Font = "Segoe UI";
  TColor TextColor = 0;
  int32_t TextHeight = -12;
  tWindowBounds Place{200, 200, 856, 840};
  bool IsMaximized = false;
  // Empty means that ScaleForPPI was not called, which a plain number could not tell apart from a
  // call.
  std::optional<int32_t> ScaledTo;
  QStringList Log;
};

class Placement : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The closing slash is needed because FormsIni appends the file name directly.
    DataDir = Path("data/Kellerwerk/Korvo/");
    ASSERT_TRUE(QDir().mkpath(DataDir));
  }
  QString FormsIni() const { return DataDir + "Forms.ini"; }
  // The file is replaced as a whole, so a loop over several cases starts each time with this one
  // section.
  void WriteSection(const QByteArray& entries) { WriteBytes(FormsIni(), "[frmKorvo]\n" + entries); }
};

TEST_F(Placement, SaveWritesEveryKeyInItsFormAndOrder) {
  // The section of another form has to survive the save, which adds its own section behind it.
  WriteBytes(FormsIni(), "[Other]\nx=1\n");
  FakeWindow w;
  w.Style = "Fusion";
  w.Font = "Courier New";
  w.TextColor = 0x000000FF;
  w.TextHeight = -16;
  SaveFormPlacement(w);
  EXPECT_EQ(
      ReadBytes(FormsIni()),
      "[Other]\nx=1\n\n"
      "[frmKorvo]\nPixelsPerInch=96\nStyleName=Fusion\nColor=$FF00000F\nFontName=Courier New\n"
      "FontColor=$000000FF\nFontHeight=-16\nLeft=200\nTop=200\nWidth=856\nHeight=840\n"
      "Maximized=0\n\n");
}

TEST_F(Placement, LoadRestoresWhatSaveStored) {
  FakeWindow saved;
  saved.Style = "Fusion";
  saved.WindowColor = clBtnFace;
  saved.Font = "Courier New";
  saved.TextColor = 0x00123456;
  saved.TextHeight = -18;
  saved.Place = {300, 120, 900, 700};
  SaveFormPlacement(saved);

  FakeWindow w;
  // A colour other than the stored one, so that the check below fails if the colour is not
  // restored.
  w.WindowColor = 0x00FFFFFF;
  LoadFormPlacement(w);
  EXPECT_EQ(w.Style, "Fusion");
  EXPECT_EQ(w.WindowColor, clBtnFace) << "the system colour survives its $FF top byte";
  EXPECT_EQ(w.Font, "Courier New");
  EXPECT_EQ(w.TextColor, 0x00123456);
  EXPECT_EQ(w.TextHeight, -18);
  EXPECT_EQ(w.Place, (tWindowBounds{300, 120, 900, 700}));
  EXPECT_FALSE(w.ScaledTo.has_value()) << "same pixels per inch";
  // Drawing is suspended around all the other steps. The designed position is given up before the
  // first bounds are set, and "normal" appears although the window was not maximised, because the
  // state is set in both cases.
  EXPECT_EQ(w.Log,
            (QStringList{"suspend", "designed", "bounds", "bounds", "bounds", "normal", "resume"}));
}

TEST_F(Placement, RescalesFrom96To144PixelsPerInch) {
  // Sizes grow by 144/96: width 1000 becomes 1500, height 600 becomes 900 and font height -16
  // becomes -24. Left and top are not scaled. The result fits the 2880 x 1620 screen, so no move
  // onto the monitor hides the scaling.
  WriteSection("PixelsPerInch=96\nWidth=1000\nHeight=600\nFontHeight=-16\nLeft=100\nTop=100\n");
  FakeWindow w;
  w.MonitorPPI = 144;
  w.Screen = {0, 0, 2880, 1620};
  LoadFormPlacement(w);
  EXPECT_EQ(w.Place, (tWindowBounds{100, 100, 1500, 900}));
  EXPECT_EQ(w.TextHeight, -24);
  EXPECT_EQ(w.ScaledTo, 144) << "the stored 96 differs from the monitor's 144";
}

TEST_F(Placement, TheWindowIsMovedOntoItsMonitorWithTheTopAtLeast10) {
  // At the right edge 1800 + 400 exceeds 1920, so left becomes 1920 - 400 = 1520; at the bottom,
  // top becomes 1080 - 600 = 480. The smallest left is 0, but the smallest top is 10, which also
  // raises 5.
  struct {
    int32_t Left, Top, ExpectedLeft, ExpectedTop;  // of a window 400 x 600 on 1920 x 1080
  } const cases[] = {
      {.Left = 100, .Top = -50, .ExpectedLeft = 100, .ExpectedTop = 10},
      {.Left = 1800, .Top = 100, .ExpectedLeft = 1520, .ExpectedTop = 100},
      {.Left = -300, .Top = 5, .ExpectedLeft = 0, .ExpectedTop = 10},
      {.Left = 100, .Top = 900, .ExpectedLeft = 100, .ExpectedTop = 480},
  };
  for (const auto& c : cases) {
    WriteSection(
        QStringLiteral("Left=%1\nTop=%2\nWidth=400\nHeight=600\n").arg(c.Left).arg(c.Top).toUtf8());
    FakeWindow w;
    LoadFormPlacement(w);
    EXPECT_EQ(w.Place, (tWindowBounds{c.ExpectedLeft, c.ExpectedTop, 400, 600}))
        << c.Left << "," << c.Top;
  }
}

TEST_F(Placement, AMaximisedWindowKeepsItsMaximisedBoundsAndIsMaximisedLast) {
  FakeWindow saved;
  saved.Place = {0, 0, 1920, 1040};
  saved.IsMaximized = true;
  SaveFormPlacement(saved);
  EXPECT_TRUE(
      ReadBytes(FormsIni()).contains("Left=0\nTop=0\nWidth=1920\nHeight=1040\nMaximized=1\n"));

  FakeWindow w;
  LoadFormPlacement(w);
  // The top limit of 10 applies to maximised bounds too: 0 becomes 10, and 10 + 1040 still fits
  // into 1080.
  EXPECT_EQ(w.Place, (tWindowBounds{0, 10, 1920, 1040}));
  EXPECT_TRUE(w.IsMaximized);
  // The check below takes the last two log entries and needs at least that many.
  ASSERT_GE(w.Log.size(), 2);
  EXPECT_EQ(w.Log.mid(w.Log.size() - 2), (QStringList{"maximise", "resume"}));
}

TEST_F(Placement, WithoutFormsIniTheWindowKeepsItsDesignApartFromTheRescale) {
  FakeWindow w;
  LoadFormPlacement(w);
  EXPECT_EQ(w.Place, (tWindowBounds{200, 200, 856, 840}));
  EXPECT_EQ(w.Style, "Windows");
  EXPECT_EQ(w.TextHeight, -12);
  EXPECT_FALSE(w.Log.contains("designed"));
  EXPECT_FALSE(w.ScaledTo.has_value());
  EXPECT_FALSE(QFile::exists(FormsIni())) << "reading creates no file";

  FakeWindow onHighDpi;
  // Without a stored value the design's 96 is the base, so everything doubles: 856 to 1712, 840 to
  // 1680 and -12 to -24.
  onHighDpi.MonitorPPI = 192;
  onHighDpi.Screen = {0, 0, 3840, 2160};
  LoadFormPlacement(onHighDpi);
  EXPECT_EQ(onHighDpi.Place, (tWindowBounds{200, 200, 1712, 1680}))
      << "the design's 96 as the base";
  EXPECT_EQ(onHighDpi.TextHeight, -24);
}

TEST_F(Placement, ABrokenFormsIniLeavesTheDefaults) {
  // Each entry is unusable in its own way: zero, negative, not a number or empty. Each falls back
  // by itself to what the window already has; a zero PixelsPerInch must not become the divisor of
  // the scaling.
  WriteSection("PixelsPerInch=0\nWidth=-5\nHeight=abc\nColor=zz\nFontHeight=\nMaximized=x\n");
  FakeWindow w;
  LoadFormPlacement(w);
  EXPECT_EQ(w.Place, (tWindowBounds{200, 200, 856, 840}));
  EXPECT_EQ(w.WindowColor, clBtnFace);
  EXPECT_EQ(w.TextHeight, -12);
  EXPECT_FALSE(w.IsMaximized);

  ASSERT_TRUE(QFile::remove(FormsIni()));
  ASSERT_TRUE(QDir().mkpath(FormsIni()));  // unreadable: a folder of that name
  // Loading treats an unreadable file like a missing one, while saving reports it, since the
  // placement would otherwise be lost unnoticed.
  FakeWindow unreadable;
  EXPECT_NO_THROW(LoadFormPlacement(unreadable));
  EXPECT_EQ(unreadable.Place, (tWindowBounds{200, 200, 856, 840}));
  EXPECT_THROW(SaveFormPlacement(unreadable), EFCreateError);
}

TEST_F(Placement, IdentityNamesTheProgramAndDataFolders) {
  // QCoreApplication keeps referring to argc and argv, so they are locals that outlive it. It must
  // exist before applicationDirPath can be asked for the program folder.
  int argc = 1;
  char name[] = "test_settings";
  char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  ASSERT_TRUE(SetAppIdentity("Korvo"));
  EXPECT_EQ(AppName, "Korvo");
  EXPECT_EQ(ExeDir, QCoreApplication::applicationDirPath() + "/");
  EXPECT_EQ(DataDir, Path("data/Kellerwerk/Korvo/"));
  EXPECT_TRUE(QFileInfo(DataDir).isDir());

  WriteBytes(Path("file"), "x");
  // The second call reads the variable again. Its value is now a regular file, below which no
  // folder can be created.
  qputenv("XDG_DATA_HOME", Path("file").toUtf8());
  EXPECT_FALSE(SetAppIdentity("Korvo")) << "the data folder cannot lie below a file";
}

}  // namespace
