// Deterministic large sources for the benchmarks: many procedures with nested control
// structures, comments and long lines, or one procedure whose view is very tall.
#pragma once

#include <QByteArray>

QByteArray GeneratePascalUnit(qsizetype TargetBytes);
// The same unit with Count procedures: each is a view of its own, so Save all writes Count
// pictures and a few more.
QByteArray GeneratePascalProcedures(int Count);
QByteArray GenerateCSource(qsizetype TargetBytes);
// A program of one main block, so a single view, of Count sections. Tall: nested loops,
// conditions, comments and long lines, about 351 pixels tall per section at 80 characters.
// Flat: if/else, loops, a comment and a statement, fourteen blocks a section with the then
// and else parts.
enum class tOneViewShape { Tall, Flat };
QByteArray GenerateOneViewProgram(tOneViewShape Shape, int Count);
