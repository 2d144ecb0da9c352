// korvo-cli export: the views of a source as picture files, as "Save View" and "Save all"
// name them, in any of the picture formats.
#include "cli/KorvoCli.h"

#include "app/uSideFile.h"
#include "render/ExportPicture.h"
#include "render/ExportViews.h"
#include "render/QtTextMetrics.h"
#include "settings/UtilitiesDx.h"
#include "view/uViewer.h"

#include <QDir>
#include <QFileInfo>

namespace KorvoCli {

static const char* const ExportUsage =
    "usage: korvo-cli export [--format png|svg|pdf|bmp] [--width PIXELS] [--all]\n"
    "                        [--font-height H] [-o DIR] [--lang pascal|c] FILE [PROC]\n"
    "Renders the main view of FILE (or of the procedure PROC) to a picture file in DIR\n"
    "(default: the current folder), or with --all every view, the main view first. The\n"
    "files are named like the bitmaps of \"Save View\" and \"Save all\", such as\n"
    "Unit1.pas_0_1_main.png, with the sub views folded in the viewer (from the source's\n"
    "side file). Defaults: PNG, the width of 80 characters, characters of 18 pixels\n"
    "(--font-height 18 or -18). Prints each file written; a file that cannot be written\n"
    "is reported and the others are still written (exit code 1).";

constexpr int32_t MaxWidth = 100000;
constexpr int32_t MaxFontHeight = 500;

struct tExportOptions {
  tPictureFormat Format = tPictureFormat::Png;
  int32_t Width = 0;  // 0: TViewer::Width80
  int32_t FontHeight = -18;
  bool All = false;
  QString Dir = QStringLiteral(".");
  tLanguage Lang = lgUnknown;
  QStringList Positional;
  QString Error;
  bool Help = false;
};

// A whole number in [Low, High], or the reason it is not.
static QString ParseNumber(const QString& Name, const QString& Text, int32_t Low, int32_t High,
                           int32_t& Value) {
  bool ok = false;
  const int v = Text.toInt(&ok);
  if (!ok || v < Low || v > High)
    return QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
        .arg(Name)
        .arg(Low)
        .arg(High)
        .arg(Text);
  Value = v;
  return {};
}

static tExportOptions ParseExportOptions(const QStringList& Args) {
  tExportOptions o;
  for (qsizetype i = 0; i < Args.size() && o.Error.isEmpty(); ++i) {
    const QString& a = Args[i];
    const bool takesValue = a == u"--format" || a == u"--width" || a == u"--font-height" ||
                            a == u"-o" || a == u"--lang";
    if (takesValue && i + 1 >= Args.size()) {
      o.Error = a + QStringLiteral(" needs a value");
      break;
    }
    if (a == u"--help" || a == u"-h") {
      o.Help = true;
    } else if (a == u"--all") {
      o.All = true;
    } else if (a == u"--format") {
      const QString v = Args[++i];
      if (const auto f = PictureFormatByName(v))
        o.Format = *f;
      else
        o.Error = QStringLiteral("unknown format \"%1\" (png, svg, pdf or bmp)").arg(v);
    } else if (a == u"--width") {
      o.Error = ParseNumber(a, Args[++i], 1, MaxWidth, o.Width);
    } else if (a == u"--font-height") {
      int32_t h = 0;
      o.Error = ParseNumber(a, Args[++i], -MaxFontHeight, MaxFontHeight, h);
      if (o.Error.isEmpty() && h == 0) o.Error = QStringLiteral("--font-height must not be 0");
      o.FontHeight = -std::abs(h);  // the canvas takes character heights as negative Heights
    } else if (a == u"-o") {
      o.Dir = Args[++i];
    } else if (a == u"--lang") {
      const QString v = Args[++i];
      if ((o.Lang = LanguageByName(v)) == lgUnknown)
        o.Error = QStringLiteral("unknown language \"%1\" (pascal or c)").arg(v);
    } else if (a.startsWith(u'-') && a.size() > 1) {
      o.Error = QStringLiteral("unknown option ") + a;
    } else {
      o.Positional << a;
    }
  }
  if (o.Error.isEmpty() && !o.Help && (o.Positional.isEmpty() || o.Positional.size() > 2))
    o.Error = QString::fromLatin1(ExportUsage);
  return o;
}

// The canvas measures with Metrics while this lives.
struct tMeasuringWith {
  explicit tMeasuringWith(const ITextMetrics& Metrics) { OffBitmap.Canvas.SetMetrics(&Metrics); }
  ~tMeasuringWith() { OffBitmap.Canvas.SetMetrics(nullptr); }
  tMeasuringWith(const tMeasuringWith&) = delete;
  tMeasuringWith& operator=(const tMeasuringWith&) = delete;
};

int Export(const QStringList& Args) {
  const tExportOptions o = ParseExportOptions(Args);
  if (o.Help) {
    Out(QString::fromLatin1(ExportUsage));
    return 0;
  }
  if (!o.Error.isEmpty()) {
    Err(o.Error);
    return ExitFailure;
  }
  SetAppIdentity(QStringLiteral("Korvo"));  // the user folder of the side files
  const TQtTextMetrics metrics;
  const tMeasuringWith measuring(metrics);
  OffBitmap.Canvas.Font.Height = o.FontHeight;
  TViewer::SetFont(0);
  const int32_t width = o.Width > 0 ? o.Width : TViewer::Width80();
  if (!QDir().mkpath(o.Dir)) {
    Err(QStringLiteral("cannot make the folder \"%1\"").arg(o.Dir));
    return ExitFailure;
  }
  // A file that cannot be written is reported, and the other views are still written.
  bool written = true;
  auto report = [&](const tViewFile& File) {
    if (File.Error.isEmpty()) {
      Out(File.Path);
    } else {
      Err(File.Path + QStringLiteral(": ") + File.Error);
      written = false;
    }
  };
  try {
    LoadAndParse(o.Positional[0], o.Lang, o.Positional.value(1));
    TViewer::Reset();
    // The pictures show what the user folded in the window.
    LoadSubViewFile(QFileInfo(o.Positional[0]).absolutePath());
    if (o.All) {
      tExportViewsOptions views;
      views.Width = width;
      views.Format = o.Format;
      views.Folder = o.Dir;
      ExportViews(views, metrics, report);
    } else {
      const int32_t height = TViewer::PaintOrThrow(width) + RowsBelowDiagram;
      const QString path = PictureFilePath(o.Dir, TViewer::ViewFileStem(), o.Format);
      report({path, ExportPicture(OffBitmap, metrics, width, height, o.Format, path)});
    }
  } catch (const EFatal& e) {
    Err(e.Message());
    return e.Exit;
  }
  return written ? 0 : ExitFailure;
}

}  // namespace KorvoCli
