// Replay: draws the recorded ops of a TOffBitmap into any QPainter — a window, a QImage,
// an SVG or PDF generator — with the pixel semantics of the classic canvas they were
// recorded from: a frame is one pixel wide in the brush colour, a line leaves out its end
// point, text is opaque on its brush colour. Rectangles and lines are drawn without
// antialiasing as whole-pixel fills, so a raster target gets exactly the recorded pixels.
//
// Only the ops that meet the band are visited (the display list's index by vertical
// extent), so a band costs the same for any diagram height.
#pragma once

#include "render/QtTextMetrics.h"
#include "view/TCanvas.h"

#include <QColor>

class QPainter;

QColor ToQColor(tColor Color);  // $BBGGRR

// Draws the diagram rows [Top, Top + Height) of Bitmap with row Top at the painter's y 0.
// Text comes in the fonts of Metrics. Returns the number of ops drawn.
int ReplayBand(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, QPainter& Painter,
               int32_t Top, int32_t Height);
