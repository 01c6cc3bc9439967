/*
 * Builds its answers from the requested size alone and never asks the view for its content. A size
 * it cannot serve gives no value, not an empty picture or PDF.
 */
#include "Platform/Headless/BlankPageRenderer.h"

#include <cstdio>
#include <string>

std::optional<std::string> BlankPageRenderer::imageData(WebView&, int width, int height, ImageFormat format)
{
    std::unique_ptr<RasterImage> canvas = RasterImage::create(width, height);
    if (!canvas)
        return std::nullopt;
    canvas->fill({255, 255, 255, 255});
    return ImageCodec::encode(*canvas, format);
}

std::optional<std::string> BlankPageRenderer::pdfData(WebView&, double width, double height)
{
    // Negated tests refuse NaN as well, which "width <= 0" would let through.
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    char box[64];
    // A size of 612 by 792 gives "0 0 612.00 792.00".
    std::snprintf(box, sizeof box, "0 0 %.2f %.2f", width, height);
    // One empty page; the cross-reference table is left out, which readers rebuild.
    return std::string("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                       "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                       "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [")
           + box + "] >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

void BlankPageRenderer::runPrintOperation(WebView& view, const PrintSettings& settings)
{
    // Only the address of the view is kept, so a job's view may be used only while that view
    // lives.
    m_printJobs.push_back({&view, settings});
}
