#pragma once
// Paints laid-out pages. The printer, the preview and PDF all go through here, so they
// show the same document.

#include "platform/print/PrintModel.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QString;

namespace vl::print {

// The document's paper and orientation, without margins, for a device to take.
QPageLayout DocumentPageLayout(const Document& doc);

// Paints one page on a painter whose coordinates are twips.
void PaintPage(QPainter& painter, const Page& page);

// Paints pages fromPage..toPage (1-based, 0 for all) from the corner of the device's
// paper, whatever margins it keeps. False with a reason when the device cannot be painted on.
bool RenderDocument(const Document& doc, QPagedPaintDevice* device, int fromPage, int toPage,
                    QString* error);

}  // namespace vl::print
