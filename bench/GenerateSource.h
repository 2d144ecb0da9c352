// Deterministic large sources for the benchmarks: many procedures with nested control
// structures, comments and long lines.
#pragma once

#include <QByteArray>

QByteArray GeneratePascalUnit(qsizetype TargetBytes);
QByteArray GenerateCSource(qsizetype TargetBytes);
