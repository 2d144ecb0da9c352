// uSourceText: reading a source file into lines and choosing its language.
//
// Encodings: UTF-8 and UTF-16 (LE/BE) by their byte-order marks; without a mark UTF-8
// when the bytes are valid UTF-8, else Windows-1252, the 8-bit code page of the sources
// this program meets. Lines end at CR LF, LF or CR; a break at the very end adds no line.
// A large UTF-8 file is cut at line feeds and its parts decoded on several threads.
#pragma once

#include "model/uGlobalData.h"

#include <QByteArray>

// Both throw EFatal "out of memory for this size" for a text longer than MaxSourceUnits.
tSourceLines SplitSourceLines(const QByteArray& Bytes);
// Throws EFatal "File not found" when Path is no readable file.
tSourceLines ReadSourceLines(const QString& Path);
// Refuses a text of Units UTF-16 units as the two above do, before anything is read.
void CheckSourceSize(qint64 Units);

// By the extension, compared without regard to case.
tLanguage LanguageOfFile(const QString& FileName);
// The file patterns of Lang's extensions, such as "*.pas *.dpr", for file dialogs.
QString FilePatterns(tLanguage Lang);

// Makes Lines the current source: SourceDoc.Lines, one cleared LineInfo per line and no
// text runs yet.
void SetSourceLines(tSourceLines Lines);
