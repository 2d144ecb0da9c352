/*
 * Builds C and Pascal sources for the benchmarks, by appending to one byte array. The generators
 * that work to a size or a procedure count write a fixed opening, then whole functions whose
 * bodies come from Statements, which draws statement forms from a language's table and calls
 * itself for nested lists. Each such call starts a new Lcg from the same seed, so equal arguments
 * give equal text, and one draw more or less changes what follows it. GenerateOneViewProgram draws
 * nothing: it repeats a fixed section with its number filled in.
 */
#include "GenerateSource.h"

#include <QList>

#include <cstdint>

namespace {

// A small linear congruential generator: the same text on every machine.
struct Lcg {
  uint32_t s = 12345;
  // Gives 0 to n - 1; n must not be 0. The unsigned product wraps at 32 bits, and the shift drops
  // the low bits, which repeat soonest in such a generator. The first call turns 12345 into
  // 3554416254, shifted 13884438, so next(4) gives 2.
  uint32_t next(uint32_t n) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % n;
  }
};

// The statement forms of a language, one text each. Lines are separated by '\n'; a line
// "@" stands for a nested statement list one level deeper, a leading '>' indents a line
// one level more.
enum tStatementKind {
  // The values index the text tables, so both tables must follow this order. IfElse to Repeat must
  // also stay six in a row, as KindOf reaches them by adding to IfElse.
  Simple,
  IfElse,
  ForLoop,
  WhileLoop,
  Switch,
  Try,
  Repeat,
  Table,
  Comment,
  LongLine,
  // Sizes the tables. A table with a text too few still compiles, with null pointers at its end.
  KindCount
};
using tLanguageText = const char* const[KindCount];

constexpr tLanguageText PascalText = {
    "Total := Total + Values[I] * Factor - Offset div 2; { running sum }",
    "if (Total > Limit) and not Done then\n>Total := Limit\nelse\nbegin\n@\nend;",
    "for I := Low(Values) to High(Values) do\nbegin\n@\nend;",
    "while Count > 0 do\n>Dec(Count);",
    "case Mode of\n>0: Reset;\n>1, 2: Step(Mode);\nelse\n>Fail('unknown mode');\nend;",
    "try\n@\nexcept\n>on E: Exception do Log(E.Message);\nend;",
    "repeat\n@\nuntil Finished(Total);",
    "Table := [1, 2, 3, 5, 8, 13];",
    "// a line comment between statements",
    "Message := 'a long string literal that makes this line rather wide, as generated code "
    "and data tables often are' + IntToStr(Total) + Format('%d items, %s', [Count, Name]); "
    "(* trailing comment *)",
};

constexpr tLanguageText CText = {
    "total += values[i] * factor - offset / 2; /* running sum */",
    "if (total > limit && !done)\n>total = limit;\nelse {\n@\n}",
    "for (int i = 0; i < count; i++) {\n@\n}",
    "while (count > 0)\n>count--;",
    "switch (mode) {\ncase 0: reset(); break;\ncase 1: case 2:\n>step(mode);\n>break;\n"
    "default:\n>fail(\"unknown mode\");\n}",
    "try {\n@\n} catch (...) {\n>log(\"failed\");\n}",
    "do {\n@\n} while (!finished(total));",
    "int table[] = { 1, 2, 3, 5, 8, 13 };",
    "// a line comment between statements",
    "message = format(\"a long string literal that makes this line rather wide, \" \"as "
    "generated code and data tables often are %d items, %s\", count, name) + "
    "suffix('x', '\\'', total); // trailing comment",
};

// Roughly the mix of hand-written code, out of 20: ten simple statements, two very long
// lines, a comment line, a table, six structured statements (none below depth 5).
tStatementKind KindOf(uint32_t pick, int depth) {
  // The depth test ends the recursion: Simple has no "@" line, so bodies that start at depth 1
  // never nest below depth 5.
  if (pick < 10 || depth >= 5) return Simple;
  if (pick < 12) return LongLine;
  if (pick < 13) return Comment;
  if (pick < 14) return Table;
  // Picks 14 to 19 remain here: 14 gives IfElse, 17 gives Switch, 19 gives Repeat.
  return tStatementKind(IfElse + int(pick - 14));
}

void Indent(QByteArray& out, int depth) { out.append(QByteArray(2 * depth, ' ')); }

void Statements(QByteArray& out, Lcg& r, int depth, const tLanguageText& text) {
  // Two to five statements, so a nested list is never empty.
  const int count = 2 + int(r.next(4));
  for (int i = 0; i < count; ++i) {
    for (const QByteArray& line : QByteArray(text[KindOf(r.next(20), depth)]).split('\n')) {
      if (line == "@") {
        // The nested list draws from the same generator, so its length shifts the draws of the
        // statements after it.
        Statements(out, r, depth + 1, text);
        continue;
      }
      // Used as a number below, 0 or 1: one level more of indent, and one character to skip. At
      // depth 1, ">Total := Limit" becomes "Total := Limit" after four spaces.
      const bool deeper = line.startsWith('>');
      Indent(out, depth + deeper);
      out.append(line.mid(deeper)).append('\n');
    }
    if (r.next(6) == 0) out.append("\n");
  }
}

}  // namespace

QByteArray GenerateCSource(qsizetype TargetBytes) {
  Lcg r;
  QByteArray out;
  out.reserve(TargetBytes + 4096);
  out.append(
      "#include <stdio.h>\n#include <stdlib.h>\n\n"
      "struct item {\n  const char* name;\n  int count;\n};\n\n"
      "static int limit = 100;\n\n");
  // The size is tested between functions only, so the last one is always complete and the text may
  // run past TargetBytes. The spare bytes reserved above leave some room for that.
  for (int n = 0; out.size() < TargetBytes; ++n) {
    out.append("/* Function ")
        .append(QByteArray::number(n))
        .append(
            " of the generated source.\n"
            "   values: the items to add up; factor scales each of them. */\n");
    out.append("int func")
        .append(QByteArray::number(n))
        .append("(const struct item* items, const int* values, int count, int factor)\n{\n");
    out.append(
        "  int total = 0, offset = 1, mode = count % 3, done = 0;\n  const char* message;\n\n");
    Statements(out, r, 1, CText);
    out.append("  return total;\n}\n\n");
  }
  return out;
}

// Procedures are added while More(procedures so far, text so far) holds.
template <typename Predicate>
static QByteArray PascalUnit(qsizetype Reserve, Predicate More) {
  Lcg r;
  QByteArray out;
  out.reserve(Reserve + 4096);
  out.append(
      "unit Generated;\n\ninterface\n\nuses SysUtils, Classes;\n\n"
      "type\n  TItem = class(TObject)\n    Name: string;\n    procedure Run;\n  end;\n\n"
      "implementation\n\n");
  // More is asked before each procedure, so a unit may have none and still be closed properly.
  for (int n = 0; More(n, out); ++n) {
    out.append("{ Procedure ")
        .append(QByteArray::number(n))
        .append(
            " of the generated unit.\n"
            "  Values: the items to add up; Factor scales each of them.\n"
            "  Returns nothing; the result goes to the log. }\n");
    out.append("procedure Proc")
        .append(QByteArray::number(n))
        .append("(const Values: array of Integer; Factor: Integer);\n");
    out.append("var\n  I, Total, Count: Integer;\n  Message: string;\n\nbegin\n");
    Statements(out, r, 1, PascalText);
    out.append("end;\n\n");
  }
  // BM_F3ThroughLargeSource cuts exactly this line off the text to put its own ending there, so it
  // must stay last.
  out.append("end.\n");
  return out;
}

QByteArray GeneratePascalUnit(qsizetype TargetBytes) {
  return PascalUnit(TargetBytes,
                    [&](int, const QByteArray& Out) { return Out.size() < TargetBytes; });
}

QByteArray GeneratePascalProcedures(int Count) {
  // The size is only a first guess for the reserve; the count alone ends the loop.
  return PascalUnit(Count * 1024, [&](int N, const QByteArray&) { return N < Count; });
}

// The program's head before its begin, and a section of its statements; "#" in a section
// stands for the section's number.
struct tOneViewText {
  const char* Head;
  const char* Section;
};

// Tall comes first, then Flat, as GenerateOneViewProgram picks them by index. The heads leave out
// "begin", which is added there.
constexpr tOneViewText OneViewTexts[] = {
    {"program Tall;\nvar I, J, Total: Integer;\n",
     "  { section # of the running sum }\n"
     "  for I := 0 to 99 do\n"
     "  begin\n"
     "    if (Total > 1000) and not Odd(I) then\n"
     "      Total := Total - Values[I] * Factor div 2 + Offset { keep it small }\n"
     "    else\n"
     "      Total := Total + I;\n"
     "    while J < I do\n"
     "      J := J + 1;\n"
     "  end;\n"
     "  case Total mod 3 of\n"
     "    0: Writeln('none');\n"
     "    1: Writeln('one and a rather long text that has to be wrapped in the column');\n"
     "  else\n"
     "    Total := 0;\n"
     "  end;\n"},
    {"program Flat;\n",
     "  if Counter# > Limit then\n"
     "    Total := Total + #\n"
     "  else\n"
     "    Total := Total - 1;\n"
     "  while Index < # do\n"
     "    Index := Index + Step; { step # }\n"
     "  repeat\n"
     "    Dec(Rest);\n"
     "  until Rest <= 0;\n"
     "  // plain comment line number #\n"
     "  for J := 0 to # do\n"
     "    Sum := Sum + Values[J] * Weights[J] - Offset;\n"},
};

QByteArray GenerateOneViewProgram(tOneViewShape Shape, int Count) {
  const tOneViewText& text = OneViewTexts[Shape == tOneViewShape::Tall ? 0 : 1];
  QByteArray out = QByteArray(text.Head) + "begin\n";
  // The replacement works on a fresh copy, so the "#" marks stay in the table for the next
  // section. With k = 7, "Counter#" becomes "Counter7". A Count of 0 leaves an empty main block.
  for (int k = 0; k < Count; ++k)
    out += QByteArray(text.Section).replace('#', QByteArray::number(k));
  return out + "end.\n";
}
