#include "GenerateSource.h"

#include <cstdint>

namespace {

// A small linear congruential generator: the same text on every machine.
struct Lcg {
  uint32_t s = 12345;
  uint32_t next(uint32_t n) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % n;
  }
};

// Roughly the mix of hand-written code, out of 20: eleven simple statements, two very long
// lines, one comment line, six structured statements (none below depth 5).
int StatementKind(uint32_t pick, int depth) {
  if (pick < 11 || depth >= 5) return 0;
  if (pick < 13) return 9;
  if (pick < 14) return 8;
  return 2 + int(pick - 14);
}

void Indent(QByteArray& out, int depth) { out.append(QByteArray(2 * depth, ' ')); }

void Statements(QByteArray& out, Lcg& r, int depth) {
  const int count = 2 + int(r.next(4));
  for (int i = 0; i < count; ++i) {
    Indent(out, depth);
    switch (StatementKind(r.next(20), depth)) {
      case 0: case 1:
        out.append("Total := Total + Values[I] * Factor - Offset div 2; { running sum }\n");
        break;
      case 2:
        out.append("if (Total > Limit) and not Done then\n");
        Indent(out, depth + 1);
        out.append("Total := Limit\n");
        Indent(out, depth);
        out.append("else\n");
        Indent(out, depth);
        out.append("begin\n");
        Statements(out, r, depth + 1);
        Indent(out, depth);
        out.append("end;\n");
        break;
      case 3:
        out.append("for I := Low(Values) to High(Values) do\n");
        Indent(out, depth);
        out.append("begin\n");
        Statements(out, r, depth + 1);
        Indent(out, depth);
        out.append("end;\n");
        break;
      case 4:
        out.append("while Count > 0 do\n");
        Indent(out, depth + 1);
        out.append("Dec(Count);\n");
        break;
      case 5:
        out.append("case Mode of\n");
        Indent(out, depth + 1);
        out.append("0: Reset;\n");
        Indent(out, depth + 1);
        out.append("1, 2: Step(Mode);\n");
        Indent(out, depth);
        out.append("else\n");
        Indent(out, depth + 1);
        out.append("Fail('unknown mode');\n");
        Indent(out, depth);
        out.append("end;\n");
        break;
      case 6:
        out.append("try\n");
        Statements(out, r, depth + 1);
        Indent(out, depth);
        out.append("except\n");
        Indent(out, depth + 1);
        out.append("on E: Exception do Log(E.Message);\n");
        Indent(out, depth);
        out.append("end;\n");
        break;
      case 7:
        out.append("repeat\n");
        Statements(out, r, depth + 1);
        Indent(out, depth);
        out.append("until Finished(Total);\n");
        break;
      case 8:
        out.append("// a line comment between statements\n");
        break;
      default:
        out.append("Message := 'a long string literal that makes this line rather wide, ");
        out.append("as generated code and data tables often are' + IntToStr(Total) + ");
        out.append("Format('%d items, %s', [Count, Name]); (* trailing comment *)\n");
        break;
    }
    if (r.next(6) == 0) out.append("\n");
  }
}

void CStatements(QByteArray& out, Lcg& r, int depth) {
  const int count = 2 + int(r.next(4));
  for (int i = 0; i < count; ++i) {
    Indent(out, depth);
    switch (depth < 5 ? r.next(10) : 0) {
      case 0: case 1:
        out.append("total += values[i] * factor - offset / 2; /* running sum */\n");
        break;
      case 2:
        out.append("if (total > limit && !done)\n");
        Indent(out, depth + 1);
        out.append("total = limit;\n");
        Indent(out, depth);
        out.append("else {\n");
        CStatements(out, r, depth + 1);
        Indent(out, depth);
        out.append("}\n");
        break;
      case 3:
        out.append("for (int i = 0; i < count; i++) {\n");
        CStatements(out, r, depth + 1);
        Indent(out, depth);
        out.append("}\n");
        break;
      case 4:
        out.append("while (count > 0)\n");
        Indent(out, depth + 1);
        out.append("count--;\n");
        break;
      case 5:
        out.append("switch (mode) {\n");
        Indent(out, depth);
        out.append("case 0: reset(); break;\n");
        Indent(out, depth);
        out.append("case 1: case 2:\n");
        Indent(out, depth + 1);
        out.append("step(mode);\n");
        Indent(out, depth + 1);
        out.append("break;\n");
        Indent(out, depth);
        out.append("default:\n");
        Indent(out, depth + 1);
        out.append("fail(\"unknown mode\");\n");
        Indent(out, depth);
        out.append("}\n");
        break;
      case 6:
        out.append("do {\n");
        CStatements(out, r, depth + 1);
        Indent(out, depth);
        out.append("} while (!finished(total));\n");
        break;
      case 7:
        out.append("int table[] = { 1, 2, 3, 5, 8, 13 };\n");
        break;
      case 8:
        out.append("// a line comment between statements\n");
        break;
      default:
        out.append("message = format(\"a long string literal that makes this line rather wide, \"");
        out.append("\"as generated code and data tables often are %d items, %s\", count, name) + ");
        out.append("suffix('x', '\\'', total); // trailing comment\n");
        break;
    }
    if (r.next(6) == 0) out.append("\n");
  }
}

}  // namespace

QByteArray GenerateCSource(qsizetype TargetBytes) {
  Lcg r;
  QByteArray out;
  out.reserve(TargetBytes + 4096);
  out.append("#include <stdio.h>\n#include <stdlib.h>\n\n"
             "struct item {\n  const char* name;\n  int count;\n};\n\n"
             "static int limit = 100;\n\n");
  for (int n = 0; out.size() < TargetBytes; ++n) {
    out.append("/* Function ").append(QByteArray::number(n)).append(" of the generated source. */\n");
    out.append("int func").append(QByteArray::number(n)).append("(const int* values, int count, int factor)\n{\n");
    out.append("  int total = 0, offset = 1, mode = count % 3, done = 0;\n  const char* message;\n\n");
    CStatements(out, r, 1);
    out.append("  return total;\n}\n\n");
  }
  return out;
}

QByteArray GeneratePascalUnit(qsizetype TargetBytes) {
  Lcg r;
  QByteArray out;
  out.reserve(TargetBytes + 4096);
  out.append("unit Generated;\n\ninterface\n\nuses SysUtils, Classes;\n\n"
             "type\n  TItem = class(TObject)\n    Name: string;\n    procedure Run;\n  end;\n\n"
             "implementation\n\n");
  for (int n = 0; out.size() < TargetBytes; ++n) {
    out.append("{ Procedure ").append(QByteArray::number(n)).append(" of the generated unit.\n"
               "  Values: the items to add up; Factor scales each of them.\n"
               "  Returns nothing; the result goes to the log. }\n");
    out.append("procedure Proc").append(QByteArray::number(n)).append("(const Values: array of Integer; Factor: Integer);\n");
    out.append("var\n  I, Total, Count: Integer;\n  Message: string;\n\nbegin\n");
    Statements(out, r, 1);
    out.append("end;\n\n");
  }
  out.append("end.\n");
  return out;
}
