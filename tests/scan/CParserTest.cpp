// The C-family parser on inputs that must end in the parser error, not in a crash: deep
// nesting of every recursive form, and text that ends inside a construct.
#include "TestKit.h"

#include "model/uBlock.h"
#include "scan/uScan.h"

#include <gtest/gtest.h>

namespace {

QString Repeat(const char* Part, int Times) { return QString::fromLatin1(Part).repeated(Times); }

QString InFunction(const QString& Body) {
  return QStringLiteral("void f() {\n") + Body + QStringLiteral("\n}\n");
}

QString ParseC(const QString& Text) {
  TestKit::SetSource(Text, lgC);
  return TestKit::ParseToDump();
}

// The message of the parse's failure; empty when it built a tree.
QString ParseError(const QString& Text) {
  TestKit::SetSource(Text, lgC);
  try {
    ParseCOrThrow();
  } catch (const EFatal& e) {
    return e.Message();
  }
  return QString();
}

constexpr int Deep = 100000;

TEST(CParser, DeepNestingEndsInTheParserError) {
  const struct {
    const char* name;
    QString source;
  } cases[] = {
      {"braces", InFunction(Repeat("{", Deep))},
      {"closed braces", InFunction(Repeat("{", Deep) + Repeat("}", Deep))},
      {"parentheses in a condition",
       InFunction(QStringLiteral("if ") + Repeat("(", Deep) + QStringLiteral("a;"))},
      {"nested ifs", InFunction(Repeat("if (a) ", Deep) + QStringLiteral("x;"))},
      {"else-if chain", InFunction(QStringLiteral("if (a) x;") + Repeat(" else if (a) x;", Deep))},
      {"nested loops", InFunction(Repeat("while (a) for (;;) ", Deep) + QStringLiteral("x;"))},
      {"nested dos", InFunction(Repeat("do ", Deep) + QStringLiteral("x;"))},
      {"nested switches", InFunction(Repeat("switch (a) { case 1: ", Deep))},
      {"nested trys", InFunction(Repeat("try { ", Deep))},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(ParseError(c.source).startsWith(u"Scanner/Parser Error")) << c.name;
}

// Siblings nest no blocks, so a long run of them is an ordinary tree.
TEST(CParser, LongRunsOfSiblingsParse) {
  const struct {
    const char* name;
    QString source;
  } cases[] = {
      {"try blocks", InFunction(Repeat("try { x(); } catch (E e) { }\n", Deep))},
      {"parentheses at file level", Repeat("(", Deep) + Repeat(")", Deep) + QStringLiteral(";")},
      {"file-level braces", Repeat("{", Deep) + Repeat("}", Deep)},
      {"case labels", InFunction(QStringLiteral("switch (a) {") + Repeat(" case 1: x;", Deep) +
                                 QStringLiteral("}"))},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.source).toStdString(), "") << c.name;
}

TEST(CParser, TextEndingInsideAConstructIsTheParserError) {
  const struct {
    const char* name;
    const char* source;
  } cases[] = {
      {"block comment", "int a;\n/* open"},
      {"block comment in a function", "void f() {\n/* open\n}\n"},
      {"string", "void f() {\n  s = \"open;\n}\n"},
      {"character literal", "void f() {\n  c = 'x;\n}\n"},
      {"struct body", "struct S { int a;\n"},
      {"initializer list", "void f() {\n  int a[] = { 1, { 2;\n}\n"},
      {"if condition", "void f() {\n  if (a\n"},
      {"switch without a body", "void f() {\n  switch (a)\n"},
      {"case label without a colon", "void f() {\n  switch (a) { case 1\n"},
      {"namespace without a body", "namespace n\n"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(ParseError(QString::fromUtf8(c.source)).startsWith(u"Scanner/Parser Error"))
        << c.name;
}

// A type named by its keyword without a body ends after its names; only a definition
// reaches over the brace group that follows.
TEST(CParser, TypeUsesLeaveTheFollowingBracesAlone) {
  const struct {
    const char* name;
    const char* source;
    int functions;  // the btProc blocks expected
  } cases[] = {
      {"parameter", "int push(struct queue *q, int x)\n{\n  return 1;\n}\n", 1},
      {"forward declaration", "struct S;\nint f(void)\n{\n  return 0;\n}\n", 1},
      {"template parameter", "template <class T, class U>\nT g(U u)\n{\n  return u;\n}\n", 1},
      {"local variable", "void f() {\n  struct s v;\n  if (v.a) {\n    g();\n  }\n}\n", 1},
      {"cast over lines", "void f() {\n  p = (struct\n s *)q;\n}\nvoid h() {\n}\n", 2},
      {"scoped name", "void f(enum a::b c) {\n}\n", 1},
      {"definition", "struct S { int a; };\nvoid f() {\n}\n", 1},
      {"definition with bases", "class D : public B, C { void m() { } };\n", 0},
      {"definition with attributes", "struct __attribute__((packed)) [[x]] P { int a; };\n", 0},
      {"scoped enumeration", "enum class E : int { A, B };\nint main()\n{\n}\n", 1},
  };
  for (const auto& c : cases) {
    const QString dump = ParseC(QString::fromUtf8(c.source));
    EXPECT_EQ(dump.count(QStringLiteral(" btProc ")), c.functions) << c.name << "\n"
                                                                   << dump.toStdString();
  }
  const QString local = ParseC(QString::fromUtf8(cases[3].source));
  EXPECT_TRUE(local.contains(u" btIf ")) << "the if after the variable is parsed\n"
                                         << local.toStdString();
}

// "namespace" followed by ';' before any brace opens no namespace: a using directive or an
// alias is a declaration like any other, and the functions after it are found.
TEST(CParser, NamespaceWithoutBodyIsADeclaration) {
  const struct {
    const char* name;
    const char* source;
    int functions;
    int namespaces;
  } cases[] = {
      {"using directive", "using namespace std;\nint main() {\n  return 0;\n}\n", 1, 0},
      {"alias", "namespace fs = std::filesystem;\nint f() {\n}\nint g() {\n}\n", 2, 0},
      {"inside a namespace", "namespace n {\nusing namespace std;\nint f() {\n}\n}\n", 1, 1},
      {"';' in comments before the body", "namespace n // a; b\n/* c; */ {\nint f() {\n}\n}\n", 1,
       1},
  };
  for (const auto& c : cases) {
    const QString dump = ParseC(QString::fromUtf8(c.source));
    EXPECT_EQ(dump.count(QStringLiteral(" btProc ")), c.functions) << c.name << "\n"
                                                                   << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral(" btUnit ")), c.namespaces) << c.name << "\n"
                                                                    << dump.toStdString();
  }
}

// Escapes inside literals do not end them: the braces inside stay text.
TEST(CParser, EscapedQuotesStayInsideTheirLiteral) {
  const QString dump = ParseC(QStringLiteral(
      "void f() {\n  c = '\\'';\n  s = \"\\\"}\";\n  t = \"\\\\\";\n  u = '{';\n}\nint after;\n"));
  EXPECT_FALSE(dump.startsWith(u"error:")) << dump.toStdString();
  EXPECT_TRUE(dump.contains(QStringLiteral(" btStm 1:2-4:9 4/4\n"))) << dump.toStdString();
  EXPECT_TRUE(dump.contains(QStringLiteral(" btEnd 5:0-5:0 "))) << dump.toStdString();
}

// An escape right after another escape is still one: the literal ends at its own quote.
TEST(CParser, ConsecutiveEscapesInAStringStayInside) {
  const QString dump = ParseC(
      QStringLiteral("void f() {\n  printf(\"\\n\\\"{\\\"\\n\");\n}\nint g() {\n  return 0;\n}\n"));
  EXPECT_EQ(dump.count(QStringLiteral(" btProc ")), 2) << dump.toStdString();
  EXPECT_TRUE(dump.contains(QStringLiteral(" btStm 1:2-1:21 1/1\n"))) << dump.toStdString();
}

// "/*/" opens a comment; only a later "*/" closes it.
TEST(CParser, SlashStarSlashDoesNotCloseAComment) {
  const QString dump = ParseC(QStringLiteral("void f() {\n  /*/ } /*/\n  x;\n}\n"));
  EXPECT_TRUE(dump.contains(QStringLiteral(" btStm 1:2-2:3 2/2\n"))) << dump.toStdString();
}

// Where a token ends and whether a word is a keyword decide the blocks, however many tokens
// a statement reads on one line: a digit is a token of its own, a keyword's prefix is a name.
TEST(CParser, TokenBoundariesInsideALine) {
  const struct {
    const char* name;
    const char* source;
    const char* block;  // a line the dump must hold
  } cases[] = {
      {"digit right before a keyword", "void f() {\n  x = 2if (a) y;\n}\n",
       " btIf 1:7-1:12 1/2 [flEmptyElse]\n"},
      {"names that begin like keywords",
       "void f() {\n  classy = do_it + iffy + __trying + struct_x;\n}\n", " btStm 1:2-1:45 1/1\n"},
      {"string continued past its line", "void f() {\n  s = \"a\\\n}\";\n  x;\n}\n",
       " btStm 1:2-3:3 3/3\n"},
      {"doubled quotes", "void f() {\n  s = \"a\"\"}\";\n}\nint g() {\n}\n",
       " btStm 1:2-1:12 1/1\n"},
      {"while ending a do's statement", "void f() {\n  do x = y(1) while (a);\n}\n",
       " btUntil 1:14-1:23 1/1\n"},
      {"parentheses in a condition", "void f() {\n  if (a(b) + (c)) x; else (y);\n}\n",
       " btIf 1:2-1:16 1/2\n"},
      {"a label's number apart from its colon",
       "void f() {\n  switch (a) {\n  case 10 : x;\n  }\n}\n",
       " btCaseSel 2:2-2:10 1/2 [flCompound]\n"},
      {"a scope inside a label", "void f() {\n  switch (a) {\n  case A::B: x;\n  }\n}\n",
       " btCaseSel 2:2-2:11 1/2 [flCompound]\n"},
      {"a comment inside a label", "void f() {\n  switch (a) {\n  case 1 /* c */ : x;\n  }\n}\n",
       " btCaseSel 2:2-2:17 1/2 [flCompound]\n"},
  };
  for (const auto& c : cases) {
    const QString dump = ParseC(QString::fromUtf8(c.source));
    EXPECT_TRUE(dump.contains(QString::fromUtf8(c.block))) << c.name << "\n" << dump.toStdString();
  }
}

TEST(CParser, ErrorNamesLineColumnAndLastBlock) {
  EXPECT_EQ(ParseC(QStringLiteral("int a;\n/* open")).toStdString(),
            "error: Scanner/Parser Error (may be $IF(DEF)-Problem)\r\n"
            "Line / Row / ClassNesting / Block  =  2 / 6 / btDummy\n");
}

}  // namespace
