// Rules of the Pascal parser that a tree dump shows only indirectly: how declarations
// move the count of open type bodies, and which headings open procedures.
#include "TestKit.h"

#include "model/uBlock.h"
#include "scan/uScan.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString Parse(const QString& Text) {
  TestKit::SetSource(Text);
  SourceDoc.Proc.clear();
  return TestKit::ParseToDump();
}

// The count of open type bodies after Decl, read from the parser error that a "finally"
// without a try raises right after it.
int ClassNestingAfter(const QString& Decl) {
  const QString dump =
      Parse(QStringLiteral("type\n  ") + Decl + QStringLiteral("\nbegin\nfinally"));
  static const QRegularExpression nesting(QStringLiteral("=  \\d+ / \\d+ / (\\d+) / bt"));
  const QRegularExpressionMatch m = nesting.match(dump);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(PascalParser, TypeBodiesOpenOnlyWhereADeclarationHasOne) {
  struct {
    const char* Decl;
    int Nesting;
  } const cases[] = {
      {"TFoo = class(TBase);", 0},                  // ancestor list, no body
      {"TFoo = class(TBase)\n    X: Integer;", 1},  // a body follows
      {"TFoo = class(TBase)\n    X: Integer;\n  end;", 0},
      {"TFoo = class\n    X: Integer;", 1},
      {"TFoo = class;", 0},           // forward declaration
      {"TMeta = class of TFoo;", 0},  // metaclass
      {"TProc = procedure of object;", 0},
      {"TObj = object\n    X: Integer;", 1},
      {"TRec = record X: Integer;", 1},
      {"TRec = record X: Integer; end;", 0},
      {"IFoo = interface;", 0},
      {"IFoo = interface\n    procedure X;", 1},
      {"IDisp = dispinterface\n    procedure X;", 1},
      {"TRef = reference to procedure;", 0},
      {"TFoo = packed class\n    X: Integer;", 1},
      {"TFoo = bitpacked class\n    X: Integer;", 1},
      {"TFoo = class\n    opr: Integer;", 1},  // a field that begins with o is no "of"
      {"TFoo = class abstract(TBase);", 0},
      {"TFoo = class sealed(TBase)\n    X: Integer;", 1},
      {"TInt = type Integer;", 0},
      {"THelp = type helper for Integer\n    function X: Integer;", 1},
      {"NSFoo = objcclass;", 0},
      {"NSFoo = objcclass external;", 0},
      {"NSFoo = objcprotocol external name 'NSFoo';", 0},
      {"NSFoo = objcclass external (NSObject)\n    procedure x;", 1},
      {"TFoo = objcclass(NSObject) procedure bar; message 'bar'; end;", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Decl);
    EXPECT_EQ(ClassNestingAfter(QString::fromLatin1(c.Decl)), c.Nesting);
  }
}

TEST(PascalParser, ProceduralTypesOpenNoProcedure) {
  for (const char* decl :
       {"TProc = procedure of object;", "TFunc = function: Integer;",
        "TRef = reference to procedure;", "TRef = reference to function: Integer;", "P: procedure;",
        "TProcs = array of procedure;", "TFuncs = array of function(X: Integer): Integer;"}) {
    SCOPED_TRACE(decl);
    const QString dump = Parse(QStringLiteral("type\n  ") + QString::fromLatin1(decl));
    EXPECT_FALSE(dump.contains(QStringLiteral("btProc"))) << dump.toStdString();
    EXPECT_FALSE(dump.startsWith(QStringLiteral("error"))) << dump.toStdString();
  }
  const QString methods = Parse(
      QStringLiteral("type\n  TFoo = class\n    procedure A;\n    constructor Create;\n  end;\n"));
  EXPECT_FALSE(methods.contains(QStringLiteral("btProc"))) << "declarations inside a type body";
}

// The forms of real code the rules once missed, in one unit that compiles with fpc: the
// interface view holds no procedure block, and every procedure of the implementation part
// has its body (begin or asm, then end) and no declaration became one.
TEST(PascalParser, RealCodeFormsGiveEveryProcedureItsBodyAndTheInterfaceNone) {
  const QString path = TestKit::SourcePath(QStringLiteral("tests/scan/RealCodeForms.pas"));
  TestKit::SetSource(TestKit::ReadText(path));
  ASSERT_NO_THROW(ParseSourceOrThrow());
  int interfaceViews = 0, procedures = 0;
  TBlock::ForSubTree(TBlock::BlockByNr(0), [&](pBlockInfo B, int32_t) {
    if (B->Typ == btSubViewFix && SubInfo(B).Header == u"interface") {
      ++interfaceViews;
      TBlock::ForSubTree(B, [&](pBlockInfo P, int32_t) {
        EXPECT_NE(P->Typ, btProc) << "block " << P->Nr << " in the interface view";
      });
    }
    if (B->Typ != btProc) return;
    ++procedures;
    const pBlockInfo end = B->Sub ? TBlock::LastSub(B) : nullptr;
    pBlockInfo body = B->Sub;
    while (body && body->Next != end) body = body->Next;
    EXPECT_TRUE(end && end->Typ == btEnd && body && (body->Typ == btBegin || body->Typ == btAsm))
        << "procedure " << B->Nr << " at line " << B->TxtStart.ze << " has no body";
  });
  EXPECT_EQ(interfaceViews, 1);
  EXPECT_EQ(procedures, 19) << "the bodies of the implementation part, the nested one included";
}

TEST(PascalParser, AnExtraEndAtTheEndOfAUnitIsAStatement) {
  const QString dump = Parse(QStringLiteral("unit U;\ninterface\nimplementation\nend.\nend."));
  EXPECT_EQ(dump.count(QStringLiteral("btStm 3:0-3:3")), 1) << dump.toStdString();
  EXPECT_EQ(dump.count(QStringLiteral("btStm 4:0-4:3")), 1) << dump.toStdString();
}

}  // namespace
