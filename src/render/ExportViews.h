// ExportViews: Save all on every core. The views are painted one after another on the
// calling thread, and their picture files are made by a pool of worker threads.
//
// Each painted display list moves out of OffBitmap into a picture of its own that carries
// the source lines its text refers to (shared, not copied), so nothing the next paint does
// reaches it. The workers, one per core, started as pictures come, each draw with fonts of
// their own (Qt's font objects are reentrant, not shared between threads), encode and
// write the files in any order, each aside, synced and renamed as ExportPicture does. At
// most a few pictures wait for a worker, so memory stays that of a few display lists and a
// band per worker for any number of views. Results come back on the calling thread in
// Save-all order.
#pragma once

#include "render/ExportPicture.h"
#include "render/QtTextMetrics.h"

#include <QString>
#include <functional>

// A picture file ends this many rows below its diagram, as the window's picture does.
inline constexpr int32_t RowsBelowDiagram = 2;

// The file of the view whose file stem is Stem: "Folder/Stem.png" and so on.
QString PictureFilePath(const QString& Folder, const QString& Stem, tPictureFormat Format);

enum class tAfterFailure : uint8_t {
  GoOn,  // every file that can be written is (korvo-cli)
  Stop,  // no further view is painted once a file failed (the window's Save all)
};

struct tExportViewsOptions {
  int32_t Width = 0;  // the layout width, also the pictures' width
  tPictureFormat Format = tPictureFormat::Png;
  QString Folder = QStringLiteral(".");  // where the files go
  tAfterFailure AfterFailure = tAfterFailure::GoOn;
  int Workers = 0;  // at most this many threads; 0: one per core
};

struct tViewFile {
  QString Path;
  QString Error;  // why the file could not be written; empty when it was
};

// Save all: every view (TViewer::ForEachViewPainted) is painted at Options.Width with the
// canvas's font and metrics, which the caller sets; Metrics is the font those metrics
// measure with, which the workers draw in. Each picture is RowsBelowDiagram rows taller
// than its diagram and goes to Folder under the view's file stem. Report gets every file
// written or failed, in Save-all order, on this thread. With tAfterFailure::Stop, no view
// is painted once a failure is known: pictures still waiting are dropped, those being
// written are finished and reported. The view current before is current and painted again
// at the end. True when every view's file was written. A failing paint throws EFatal, as
// ForEachViewPainted does, once the files being written are finished and reported.
bool ExportViews(const tExportViewsOptions& Options, const TQtTextMetrics& Metrics,
                 const std::function<void(const tViewFile&)>& Report);
