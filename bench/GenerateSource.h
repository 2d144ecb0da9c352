// Deterministic large sources for the benchmarks: many procedures with nested control
// structures, comments and long lines.
#pragma once

#include <QByteArray>

QByteArray GeneratePascalUnit(qsizetype TargetBytes);
QByteArray GenerateCSource(qsizetype TargetBytes);

// A program whose main block holds Groups groups of if/else, loops, a comment and a
// statement: fourteen blocks a group with the then and else parts, all in one view.
QByteArray GenerateFlatProgram(int Groups);
