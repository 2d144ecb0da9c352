// ExportPicture: writes the top Width x Height pixels of a painted diagram to a picture
// file of any height — PNG or BMP (a raster image of exactly those pixels, encoded band by
// band in little memory), SVG or PDF (vector). The file appears whole or not at all
// (SaveFile): a failed write leaves the file that was there.
//
// A BMP file holds at most 4 GB (1920 x 745,000 pixels, for one); PNG has no such bound.
//
// A PDF holds the diagram on one page of its own size, 1 point per pixel; a diagram taller
// than a PDF page may be (14400 points) is split over pages of that height at most, each
// cut on a row that runs through no text line, so no line of text is split between pages.
#pragma once

#include "render/QtTextMetrics.h"
#include "view/TCanvas.h"

#include <QString>
#include <optional>
#include <vector>

enum class tPictureFormat : uint8_t { Png, Svg, Pdf, Bmp };

// "png", "svg", "pdf" or "bmp", the file extension too.
std::optional<tPictureFormat> PictureFormatByName(const QString& Name);
QString PictureExtension(tPictureFormat Format);

// The first rows of the PDF pages of a diagram Height rows tall, pages at most
// MaxPageHeight rows: 0 first.
std::vector<int32_t> PdfPageTops(const TOffBitmap& Bitmap, int32_t Height, int32_t MaxPageHeight);
inline constexpr int32_t PdfMaxPageHeight = 14400;

// Writes the picture to Path (overwriting it); the reason in words when that fails, else
// an empty string. "Save View" passes ViewWidth x ViewHeight.
QString ExportPicture(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                      int32_t Height, tPictureFormat Format, const QString& Path);
