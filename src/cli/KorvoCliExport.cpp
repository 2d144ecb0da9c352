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
  QString File, Proc;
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

// The values of Args' options in Options; the reason they are none, or the usage when the
// file is missing.
static QString ReadExportOptions(const TCommandArgs& Args, tExportOptions& Options) {
  if (!Args.Error.isEmpty()) return Args.Error;
  for (const QString& v : Args.Values(QStringLiteral("format"))) {
    const auto format = PictureFormatByName(v);
    if (!format) return QStringLiteral("unknown format \"%1\" (png, svg, pdf or bmp)").arg(v);
    Options.Format = *format;
  }
  for (const QString& v : Args.Values(QStringLiteral("width"))) {
    const QString e = ParseNumber(QStringLiteral("--width"), v, 1, MaxWidth, Options.Width);
    if (!e.isEmpty()) return e;
  }
  for (const QString& v : Args.Values(QStringLiteral("font-height"))) {
    int32_t h = 0;
    const QString e =
        ParseNumber(QStringLiteral("--font-height"), v, -MaxFontHeight, MaxFontHeight, h);
    if (!e.isEmpty()) return e;
    if (h == 0) return QStringLiteral("--font-height must not be 0");
    Options.FontHeight = -std::abs(h);  // the canvas takes character heights as negative Heights
  }
  if (Args.IsSet(QStringLiteral("o"))) Options.Dir = Args.Value(QStringLiteral("o"));
  Options.All = Args.IsSet(QStringLiteral("all"));
  const QStringList positional = Args.Positional();
  if (positional.isEmpty() || positional.size() > 2) return QString::fromLatin1(ExportUsage);
  Options.File = positional[0];
  Options.Proc = positional.value(1);
  return {};
}

// The canvas measures with Metrics while this lives.
struct tMeasuringWith {
  explicit tMeasuringWith(const ITextMetrics& Metrics) { OffBitmap.Canvas.SetMetrics(&Metrics); }
  ~tMeasuringWith() { OffBitmap.Canvas.SetMetrics(nullptr); }
  tMeasuringWith(const tMeasuringWith&) = delete;
  tMeasuringWith& operator=(const tMeasuringWith&) = delete;
};

// Parses O.File and writes the pictures of its views, Width wide, reporting each file;
// false when one could not be written. Throws EFatal.
static bool WritePictures(const tExportOptions& O, tLanguage Lang, const TQtTextMetrics& Metrics,
                          int32_t Width) {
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
  LoadAndParse(O.File, Lang, O.Proc);
  TViewer::Reset();
  // The pictures show what the user folded in the window.
  LoadSubViewFile(QFileInfo(O.File).absolutePath());
  if (O.All) {
    tExportViewsOptions views;
    views.Width = Width;
    views.Format = O.Format;
    views.Folder = O.Dir;
    ExportViews(views, Metrics, report);
  } else {
    const int32_t height = TViewer::PaintOrThrow(Width) + RowsBelowDiagram;
    const QString path = PictureFilePath(O.Dir, TViewer::ViewFileStem(), O.Format);
    report({path, ExportPicture(OffBitmap, Metrics, Width, height, O.Format, path)});
  }
  return written;
}

int Export(const QStringList& Args) {
  const TCommandArgs args(Args, {ValueOption("format", "FORMAT"), ValueOption("width", "PIXELS"),
                                 ValueOption("font-height", "H"), ValueOption("o", "DIR"),
                                 FlagOption({QStringLiteral("all")})});
  if (args.Help()) {
    Out(QString::fromLatin1(ExportUsage));
    return 0;
  }
  tExportOptions o;
  if (const QString error = ReadExportOptions(args, o); !error.isEmpty()) {
    Err(error);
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
  try {
    return WritePictures(o, args.Lang, metrics, width) ? 0 : ExitFailure;
  } catch (const EFatal& e) {
    Err(e.Message());
    return e.Exit;
  }
}

}  // namespace KorvoCli
