// RasterFile: PNG and BMP files of a diagram of any height, encoded band by band.
//
// A band of rows is replayed from the display list into one small image that is reused,
// and its rows go straight to the encoder (libpng for PNG, top-down rows for BMP), so the
// memory needed is that of one band whatever the picture's height. The pixels are those of
// one image replayed whole: each band also replays the ops just above and below it, whose
// glyphs may reach into its rows.
#pragma once

#include "render/QtTextMetrics.h"
#include "view/TCanvas.h"

#include <QIODevice>
#include <QString>

// The top Width x Height pixels of the diagram to Out as PNG (8-bit RGB) or BMP (24-bit,
// uncompressed, top-down rows). The reason in words when that fails, else an empty string.
QString WritePng(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                 int32_t Height, QIODevice& Out);
QString WriteBmp(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                 int32_t Height, QIODevice& Out);

// A BMP file counts its bytes in 32 bits: why a Width x Height picture does not fit in one,
// or an empty string.
QString BmpSizeProblem(int32_t Width, int32_t Height);
