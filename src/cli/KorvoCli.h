// korvo-cli: the core without a window. Each command is one function over its arguments
// and returns the process exit code.
#pragma once

#include "model/uGlobalData.h"

#include <QStringList>

namespace KorvoCli {

// Reads FileName into SourceDoc with Lang (lgUnknown: by the extension) and Proc, and
// parses it. Throws EFatal.
void LoadAndParse(const QString& FileName, tLanguage Lang, const QString& Proc);

// "pascal" or "c"; lgUnknown for anything else.
tLanguage LanguageByName(const QString& Name);

int Check(const QStringList& Args);
int Tree(const QStringList& Args);
int Export(const QStringList& Args);  // needs a QGuiApplication

void Out(const QString& Text);  // a line to standard output
void Err(const QString& Text);  // a line to standard error

}  // namespace KorvoCli
