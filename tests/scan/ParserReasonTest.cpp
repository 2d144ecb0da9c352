// The reason a parser gives with its error: what was still open and where it began, or
// what the text ended inside. Most failures are met at the final end, far from their cause.
#include "TestKit.h"

#include "scan/uScan.h"

#include <gtest/gtest.h>

namespace {

QString ReasonOf(const char* Text, tLanguage Lang, const char* Proc) {
  TestKit::SetSource(QString::fromUtf8(Text), Lang);
  SourceDoc.Proc = QString::fromLatin1(Proc);
  try {
    ParseSourceOrThrow();
  } catch (const EFatal& e) {
    return e.Reason;
  }
  return QStringLiteral("(no failure)");
}

TEST(ParserReason, NamesWhatWasOpenOrWhatTheTextEndedInside) {
  const struct {
    const char* Text;
    tLanguage Lang;
    const char* Reason;
    const char* Proc = "";
  } cases[] = {
      {"begin\n  x; { open\nend.", lgPascal,
       "the text ends inside the brace comment that begins at 1:5"},
      {"begin\n  (* open\nend.", lgPascal,
       "the text ends inside the (* comment that begins at 1:2"},
      {"begin\n  s := '''\n  x\nend.", lgPascal,
       "the text ends inside the string of many lines that begins at 1:7"},
      {"type\n  T = class(TBase", lgPascal,
       "the text ends inside the ancestor list that begins at 1:11"},
      {"begin\n  if a then\n    finally\nend.", lgPascal,
       "\"finally\" at 2:4 has no open try to close; "
       "open were btBegin from 0:0, btIf from 1:2, btThen from 1:7"},
      {"begin\n  until a;\nend.", lgPascal,
       "\"until\" at 1:2 has no open repeat to close; open were btBegin from 0:0"},
      // A type body the rules did not see open: its end ends the unit, and the unit's own
      // end then finds nothing open.
      {"unit U;\ninterface\ntype\n  T = class(TBase) procedure X; end;\nimplementation\nend.",
       lgPascal,
       "\"end\" at 5:0 has no open block to close; nothing was open since \"end\" at 3:32 was "
       "taken for the end of the btUnit from 0:0"},
      {"type\n  T = class\n    X: Integer;\nbegin\nfinally", lgPascal,
       "\"finally\" at 4:0 has no open try to close; open were btBegin from 3:0; "
       "the type body from 1:6 is still open"},
      {"procedure P;\nbegin\nend;", lgPascal, "\"1x\" begins with a digit but is no line number",
       "1x"},
      {"void f() {\n  if (a(b\n}", lgC, "the text ends inside the parentheses of the if at 1:2"},
      {"void f() {\n  s = \"open\n}", lgC, "the text ends inside the string that begins at 1:6"},
      {"/* open\nint x;", lgC, "the text ends inside the comment that begins at 0:0"},
      {"struct S {\n  int x;\n", lgC,
       "the text ends inside the type declaration that begins at 0:0"},
      {"void f() {\n  switch (x)\n", lgC, "the text ends before the \"{\" of the switch at 1:2"},
      {"void f() {\n  switch (x) { case 1\n", lgC,
       "the text ends before the \":\" of the case label at 1:15"},
      {"void f() {\n  int a[] = { 1,\n", lgC,
       "the text ends inside the initializer list that begins at 1:12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ReasonOf(c.Text, c.Lang, c.Proc).toStdString(), c.Reason);
  }
}

}  // namespace
