// The real korvo-cli export: files and names of the views, options, errors, and the
// pictures of the examples against reference pictures.
#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Example(const char* Name) {
  return TestKit::SourcePath(QStringLiteral("examples/") + QString::fromLatin1(Name));
}

// Each test drives the built program as a separate process, so results come back through its exit
// code, its output and the files it writes. dir_ receives the pictures, data_ stands in for the
// user's data folder, and both are new for each test.
class ExportCommand : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The side files of the user's own sources stay out of the pictures.
    ASSERT_TRUE(data_.isValid());
    // Has to be set before the first Export, since the program started there looks for side files
    // below this folder.
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  // Runs korvo-cli export with Args and "-o <temporary folder>"; stdout lines in Written.
  int Export(const QStringList& Args) {
    // Args go behind the fixed options, so an Args list ending in "--format" really leaves that
    // option without a value.
    QString out;
    const int code = TestKit::RunProgram(
        QStringLiteral(KORVO_CLI),
        QStringList{QStringLiteral("export"), QStringLiteral("-o"), dir_.path()} + Args, &out,
        &err_);
    // Splitting at line ends keeps a path with spaces in one piece. Dropping empty parts removes
    // the piece behind the last line end, so an empty written_ means that nothing was printed.
    written_ = out.split(u'\n', Qt::SkipEmptyParts);
    return code;
  }
  QString File(const QString& Name) const { return dir_.filePath(Name); }

  QTemporaryDir dir_, data_;
  QStringList written_;
  QString err_;
};

TEST_F(ExportCommand, MainViewGoesToOnePngOf80CharactersWidth) {
  ASSERT_EQ(Export({Example("Hello.dpr")}), 0) << err_.toStdString();
  // Compares the whole list, so an extra line of output fails too; it also makes written_[0] valid
  // below.
  ASSERT_EQ(written_, QStringList{File(QStringLiteral("Hello.dpr_0_1_main.png"))});
  const QImage image(written_[0]);
  // 80 character cells of 11 pixels plus 7 more give 887 pixels.
  EXPECT_EQ(image.width(), 11 * 80 + 7);
  EXPECT_GT(image.height(), 400);
}

TEST_F(ExportCommand, AllViewsInBlockOrderWithTheNamesOfSaveAll) {
  ASSERT_EQ(Export({QStringLiteral("--all"), QStringLiteral("--format"), QStringLiteral("svg"),
                    Example("Shapes.pas")}),
            0)
      << err_.toStdString();
  QStringList names;
  // The printed paths are only the program's claim; each file is looked up on disk as well.
  for (const QString& path : written_) {
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    names << QFileInfo(path).fileName();
  }
  // List equality checks the order and the number of views along with the names. A colon of a
  // Pascal heading appears as an underscore in the file name.
  EXPECT_EQ(names, (QStringList{
                       "Shapes.pas_0_1_main.svg",
                       "Shapes.pas_1_4_interface.svg",
                       "Shapes.pas_1_10_constructor TShape.Create(const AName_ string).svg",
                       "Shapes.pas_1_15_function TShape.Area_ Double;.svg",
                       "Shapes.pas_1_20_function TCircle.Area_ Double;.svg",
                       "Shapes.pas_1_25_function Describe(S_ TShape).svg",
                       "Shapes.pas_1_60_initialization.svg",
                       "Shapes.pas_1_63_finalization.svg",
                   }));
}

// The sub views the user folded in the window are in the pictures too: from a side file
// beside the source, or from the user folder's.
TEST_F(ExportCommand, SideFileSubViewsAreExported) {
  // The source is copied to a folder of its own, so that a side file can be put beside it without
  // touching the examples.
  QTemporaryDir src;
  const QString hello = src.filePath(QStringLiteral("Hello.dpr"));
  ASSERT_TRUE(QFile::copy(Example("Hello.dpr"), hello));
  {
    QFile f(hello);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moves the source an hour into the past, so that the side files written below are clearly
    // newer than it, however coarse the file times are. The file must be open for this call, and
    // the enclosing block closes it before the program reads it.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
  }
  // The header is both written into the side file and expected in the picture's name, which shows
  // the side file that was used. In the user folder the name holds the source's whole path with
  // underscores for slashes: for a source in /tmp/x it is _tmp_x_Hello.dpr.korvo.
  const struct {
    QString side;
    const char* header;
  } cases[] = {
      {hello + QStringLiteral(".korvo"), "beside"},
      {data_.filePath(QStringLiteral("Kellerwerk/Korvo/") + src.path().replace(u'/', u'_') +
                      QStringLiteral("_Hello.dpr.korvo")),
       "in the user folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The data folder starts out empty, so the second case needs its folders made; for the first
    // they exist and nothing happens.
    QDir().mkpath(QFileInfo(c.side).absolutePath());
    QFile side(c.side);
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write(QByteArray("2\r\n2\r\n") + c.header + "\r\n");
    // Closing flushes the text to disk before the program is started to read it.
    side.close();
    ASSERT_EQ(Export({QStringLiteral("--all"), hello}), 0) << err_.toStdString();
    EXPECT_TRUE(written_.contains(File(QStringLiteral("Hello.dpr_1_2_%1.png").arg(c.header))))
        << written_.join(u' ').toStdString();
    // Taken away so that the next case can't be met by the side file of this one.
    QFile::remove(c.side);
  }
}

TEST_F(ExportCommand, ProcedureFormatWidthAndFontHeightAreTaken) {
  ASSERT_EQ(Export({QStringLiteral("--format"), QStringLiteral("bmp"), QStringLiteral("--width"),
                    QStringLiteral("500"), Example("Hello.dpr"), QStringLiteral("Greet")}),
            0)
      << err_.toStdString();
  ASSERT_EQ(written_.size(), 1);
  // The procedure is given as "Greet" but appears in lower case in the file name.
  EXPECT_TRUE(written_[0].endsWith(QStringLiteral("/Hello.dpr.greet_0_1_main.bmp")))
      << written_[0].toStdString();
  const QImage large(written_[0], "BMP");
  EXPECT_EQ(large.width(), 500);

  // The same picture with a smaller font. The first one is already loaded into large, so it
  // doesn't matter that this run writes to the same path.
  ASSERT_EQ(Export({QStringLiteral("--format"), QStringLiteral("bmp"), QStringLiteral("--width"),
                    QStringLiteral("500"), QStringLiteral("--font-height"), QStringLiteral("-11"),
                    Example("Hello.dpr"), QStringLiteral("Greet")}),
            0);
  const QImage small(written_[0], "BMP");
  EXPECT_LT(small.height(), large.height());
}

TEST_F(ExportCommand, PdfOfTheMainView) {
  ASSERT_EQ(Export({QStringLiteral("--format"), QStringLiteral("pdf"), Example("Shapes.pas")}), 0);
  QFile pdf(File(QStringLiteral("Shapes.pas_0_1_main.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(ExportCommand, ErrorsNameTheirCauseAndWriteNothing) {
  struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    const char* errorPart;
  };
  const QString hello = Example("Hello.dpr");
  // errorPart needs to be just a piece of the message. The missing file is named inside the output
  // folder but never created, so that folder can still be checked for being empty.
  const Case cases[] = {
      {"missing file", {File(QStringLiteral("missing.pas"))}, 1, "not found"},
      {"unknown format", {"--format", "gif", hello}, 1, "unknown format \"gif\""},
      {"width not a number", {"--width", "wide", hello}, 1, "--width must be a whole number"},
      {"width zero", {"--width", "0", hello}, 1, "--width must be a whole number"},
      {"font height zero", {"--font-height", "0", hello}, 1, "--font-height must not be 0"},
      {"option without value", {hello, "--format"}, 1, "--format needs a value"},
      {"unknown option", {"--colour", hello}, 1, "unknown option --colour"},
      {"no file", {}, 1, "usage: korvo-cli export"},
      {"unknown procedure", {hello, "Nope"}, 1, "not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Export(c.args), c.exitCode) << c.name;
    EXPECT_TRUE(err_.contains(QString::fromUtf8(c.errorPart)))
        << c.name << ": " << err_.toStdString();
    EXPECT_TRUE(written_.isEmpty()) << c.name;
    // All cases share one output folder, so a file left by one case would also fail those after
    // it.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << c.name;
  }
}

TEST_F(ExportCommand, AllWritesEveryViewItCanAndEndsWithExitCode1) {
  // A folder in the place of one picture: no one, root included, can write that file.
  const QString blocked = File(QStringLiteral("Shapes.pas_1_15_function TShape.Area_ Double;.png"));
  ASSERT_TRUE(QDir().mkdir(blocked));
  // One failed picture is enough for exit code 1, although the others are written.
  EXPECT_EQ(Export({QStringLiteral("--all"), Example("Shapes.pas")}), 1);
  EXPECT_TRUE(err_.contains(blocked + QStringLiteral(": cannot write"))) << err_.toStdString();
  // The unit has eight views, and the blocked one is not reported, which leaves seven.
  EXPECT_EQ(written_.size(), 7) << written_.join(u'\n').toStdString();
  EXPECT_FALSE(written_.contains(blocked));
  // The last view comes after the blocked one, so its presence shows that the export went on past
  // the failure.
  EXPECT_TRUE(written_.last().endsWith(QStringLiteral("Shapes.pas_1_63_finalization.png")));
  for (const QString& path : written_) EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
  // The folder in the way must not be removed to make room for the picture.
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(ExportCommand, ParseFailureEndsWithItsExitCode) {
  const QString bad = File(QStringLiteral("bad.pas"));
  // The try is cut off by "end." and the until has no repeat, so the parser can't finish. The
  // source lies in the output folder itself, which is why the test looks at the printed paths and
  // not for an empty folder.
  TestKit::WriteText(bad, QStringLiteral("program Bad;\nbegin\n  try\n    x;\nend.\n  until\n"));
  // 7 sets a parse failure apart from the 1 that wrong arguments and missing files give.
  EXPECT_EQ(Export({bad}), 7);
  EXPECT_TRUE(err_.contains(QStringLiteral("Scanner/Parser Error"))) << err_.toStdString();
  EXPECT_TRUE(written_.isEmpty());
}

// Pictures of the examples, drawn as a user sees them, against the pictures kept beside this
// test. Text is antialiased by FreeType, so a few edge pixels may shade differently between
// library builds; frames, fills and the places of glyphs must not move.
// KORVO_UPDATE_GOLDEN=1 rewrites the reference pictures; check each by eye before keeping it.
struct tPictureDiff {
  qsizetype Differing = 0;  // pixels with any difference
  qsizetype Strong = 0;     // pixels with a channel more than 96 apart
};

// Walks over the size of A, so B must be the same size; the caller asserts that first. The largest
// difference of the three colour channels decides and alpha is ignored. White against (155, 250,
// 255) differs by 100 and adds one to both counts, so Strong is never more than Differing.
tPictureDiff Compare(const QImage& A, const QImage& B) {
  tPictureDiff d;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
      d.Differing += diff > 0;
      d.Strong += diff > 96;
    }
  return d;
}

TEST_F(ExportCommand, ExamplesLookLikeTheirReferencePictures) {
  ASSERT_EQ(Export({QStringLiteral("--all"), Example("Shapes.pas")}), 0) << err_.toStdString();
  ASSERT_EQ(Export({Example("Hello.dpr")}), 0) << err_.toStdString();
  const bool update = qEnvironmentVariableIsSet("KORVO_UPDATE_GOLDEN");
  for (const char* name : {"Hello.dpr_0_1_main.png", "Shapes.pas_0_1_main.png",
                           "Shapes.pas_1_25_function Describe(S_ TShape).png"}) {
    SCOPED_TRACE(name);
    const QString actualPath = File(QString::fromLatin1(name));
    const QString referencePath =
        QStringLiteral(KORVO_RENDER_REFERENCE "/") + QString::fromLatin1(name);
    if (update) {
      // QFile::copy doesn't overwrite, so the old reference has to go first or the assertion below
      // fails.
      QFile::remove(referencePath);
      ASSERT_TRUE(QFile::copy(actualPath, referencePath));
      // A run that rewrites the references compares nothing.
      continue;
    }
    // Both sides get the same pixel format, so that a difference in how the files store their
    // pixels doesn't count.
    const QImage actual = QImage(actualPath).convertToFormat(QImage::Format_RGB32);
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    // A reference that is missing or can't be read ends up as a null image, and the message names
    // its path.
    ASSERT_FALSE(reference.isNull()) << referencePath.toStdString();
    ASSERT_EQ(actual.size(), reference.size());
    const tPictureDiff d = Compare(actual, reference);
    const qsizetype pixels = qsizetype(actual.width()) * actual.height();
    // At most 1 percent of the pixels may differ at all and at most 0.05 percent strongly. A
    // picture of 887 x 1000 pixels may have 8870 differing and 443 strong ones. Multiplying
    // instead of dividing avoids rounding.
    const bool same = d.Differing * 100 <= pixels && d.Strong * 2000 <= pixels;
    if (!same) {
      // The copy goes outside dir_, which is deleted with the fixture, so that the picture can
      // still be looked at after the run.
      const QString kept =
          QDir::temp().filePath(QStringLiteral("korvo-actual-") + QString::fromLatin1(name));
      QFile::remove(kept);
      QFile::copy(actualPath, kept);
      // Doesn't leave the test, so the remaining pictures are compared too.
      ADD_FAILURE() << d.Differing << " pixels differ, " << d.Strong
                    << " strongly; the picture drawn is kept as " << kept.toStdString();
    }
  }
}

}  // namespace
