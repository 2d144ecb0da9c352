/*
 * Fixes the program's name and folders in three globals and carries a window's look and bounds
 * between runs in an ini section named after the window. SetAppIdentity has to run first, because
 * loading and saving both build the ini path from DataDir. Saving writes the sizes along with the
 * current pixels per inch, and loading uses that figure to rescale them before it fits the window
 * into a monitor.
 */
#include "settings/UtilitiesDx.h"

#include "settings/IniReg.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

QString AppName;
QString ExeDir;
QString DataDir;

static const QString FormsIni = QStringLiteral("Forms.ini");

bool SetAppIdentity(const QString& Name) {
  AppName = Name;
  ExeDir = QCoreApplication::applicationDirPath();
  // The test keeps a program folder of "/" from becoming "//".
  if (!ExeDir.endsWith(u'/')) ExeDir += u'/';
  DataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Kellerwerk/") + AppName + u'/';
  return QDir().mkpath(DataDir);
}

// Sums and quotients are formed in 64 bits and saturate here, so extreme stored numbers stop at
// the int32 limits instead of wrapping round.
static int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Windows' MulDiv for a positive divisor: A * B / C in 64 bits, rounded to the nearest
// integer, halves away from zero.
static int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  const int64_t p = int64_t(A) * B;
  // Integer division truncates towards zero, so half the divisor is first added away from zero:
  // -18 * 120 / 96 is -2160 - 48 = -2208, and / 96 gives -23.
  return Clamp32((p < 0 ? p - C / 2 : p + C / 2) / C);
}

static QString ColorText(TColor c) {
  // The unsigned cast gives a negative colour such as clBtnFace its eight digits, $FF00000F,
  // without a minus sign.
  return u'$' + QStringLiteral("%1").arg(uint32_t(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Moves the window into the monitor as far as it fits, left and top edges last.
static tWindowBounds FitInto(tWindowBounds b, const TRect& m) {
  int64_t left = b.Left, top = b.Top;
  // A window wider than the monitor keeps its left edge visible: 2000 wide on 0..1920 is first
  // moved to -80, then back to 0.
  if (left + b.Width > m.Right) left = int64_t(m.Right) - b.Width;
  if (left < m.Left) left = m.Left;
  if (top + b.Height > m.Bottom) top = int64_t(m.Bottom) - b.Height;
  if (top < m.Top) top = m.Top;
  b.Left = Clamp32(left);
  b.Top = Clamp32(top);
  return b;
}

void LoadFormPlacement(IPlacementWindow& Form) {
  TIniReg ini;
  ini.Create(DataDir + FormsIni);
  const QString section = Form.Name();
  ini.OpenKeyReadOnly(section);
  int32_t storedPPI = ini.Read(QStringLiteral("PixelsPerInch"), Form.PixelsPerInch());
  if (storedPPI <= 0) storedPPI = Form.PixelsPerInch();  // a broken entry must not divide by 0

  // A guard object, so that drawing resumes on every way out, an exception included.
  struct tSuspend {
    IPlacementWindow& Form;
    explicit tSuspend(IPlacementWindow& f) : Form(f) { Form.SetDrawingSuspended(true); }
    ~tSuspend() { Form.SetDrawingSuspended(false); }
  } suspend(Form);

  Form.SetStyleName(ini.Read(QStringLiteral("StyleName"), Form.StyleName()));
  Form.SetColor(ini.Read(QStringLiteral("Color"), Form.Color()));
  Form.SetFontName(ini.Read(QStringLiteral("FontName"), Form.FontName()));
  Form.SetFontColor(ini.Read(QStringLiteral("FontColor"), Form.FontColor()));
  const int32_t fontHeight = ini.Read(QStringLiteral("FontHeight"), Form.FontHeight());
  if (ini.KeyExists(section, false)) Form.SetPositionDesigned();

  const tWindowBounds current = Form.Bounds();
  tWindowBounds b;
  b.Width = ini.Read(QStringLiteral("Width"), current.Width);
  b.Height = ini.Read(QStringLiteral("Height"), current.Height);
  b.Top = ini.Read(QStringLiteral("Top"), current.Top);
  b.Left = ini.Read(QStringLiteral("Left"), current.Left);
  // A window without area could never be reached again.
  if (b.Width <= 0) b.Width = current.Width;
  if (b.Height <= 0) b.Height = current.Height;
  // The bounds go in unscaled first, so that CurrentPPI() below answers for the monitor the window
  // has landed on.
  Form.SetBounds(b);

  const int32_t currentPPI = Form.CurrentPPI();
  // Sizes are rescaled but Left and Top stay as stored: a width of 800 saved at 96 becomes 1000 at
  // 120.
  b.Width = MulDiv(b.Width, currentPPI, storedPPI);
  b.Height = MulDiv(b.Height, currentPPI, storedPPI);
  Form.SetFontHeight(MulDiv(fontHeight, currentPPI, storedPPI));
  Form.SetBounds(b);

  const tMonitorInfo monitor = Form.MonitorNearest(
      TRect{b.Left, b.Top, Clamp32(int64_t(b.Left) + b.Width), Clamp32(int64_t(b.Top) + b.Height)});
  if (storedPPI != monitor.PixelsPerInch) Form.ScaleForPPI(monitor.PixelsPerInch);

  // Bounds are read back from the window, since ScaleForPPI may have changed them.
  b = FitInto(Form.Bounds(), monitor.Bounds);
  if (b.Top < 10) b.Top = 10;  // keeps the title bar within reach
  Form.SetBounds(b);

  Form.SetMaximized(ini.Read(QStringLiteral("Maximized"), Form.Maximized()));
  ini.Free();
}

void SaveFormPlacement(IPlacementWindow& Form) {
  TIniReg ini;
  ini.Create(DataDir + FormsIni);
  ini.OpenKey(Form.Name(), true);
  const tWindowBounds b = Form.Bounds();
  // LoadFormPlacement divides the stored width, height and font height by this number, so it must
  // be written along with them.
  ini.Write(QStringLiteral("PixelsPerInch"), Form.CurrentPPI());
  ini.Write(QStringLiteral("StyleName"), Form.StyleName());
  ini.Write(QStringLiteral("Color"), ColorText(Form.Color()));
  ini.Write(QStringLiteral("FontName"), Form.FontName());
  ini.Write(QStringLiteral("FontColor"), ColorText(Form.FontColor()));
  ini.Write(QStringLiteral("FontHeight"), Form.FontHeight());
  ini.Write(QStringLiteral("Left"), b.Left);
  ini.Write(QStringLiteral("Top"), b.Top);
  ini.Write(QStringLiteral("Width"), b.Width);
  ini.Write(QStringLiteral("Height"), b.Height);
  ini.Write(QStringLiteral("Maximized"), Form.Maximized() ? 1 : 0);
  ini.Free();
}
