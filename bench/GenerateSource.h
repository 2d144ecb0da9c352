// Deterministic large sources for the benchmarks: many procedures with nested control
// structures, comments and long lines, or one procedure whose view is very tall.
#pragma once

#include <QByteArray>

QByteArray GeneratePascalUnit(qsizetype TargetBytes);
// The same unit with Count procedures: each is a view of its own, so Save all writes Count
// pictures and a few more.
QByteArray GeneratePascalProcedures(int Count);
QByteArray GenerateCSource(qsizetype TargetBytes);
// A program of one main block: nested loops, conditions, comments and long lines, repeated
// Count times; its view is about 351 pixels tall per repetition at 80 characters.
QByteArray GenerateTallProgram(int Count);

// A program whose main block holds Groups groups of if/else, loops, a comment and a
// statement: fourteen blocks a group with the then and else parts, all in one view.
QByteArray GenerateFlatProgram(int Groups);
