#pragma once

#include <optional>
#include <string>

#include "Platform/Image/ImageCodec.h"

class WebView;

// Draws a page off screen: as a picture, as PDF, or through the platform's print operation.
// A platform without one cannot export images or print. Main thread only.
class PageRenderer {
public:
    // The print settings of a document: the paper, the part of it the printer reaches, and
    // the margins and pagination the print operation uses. Points.
    struct PrintSettings {
        double paperWidth = 612;
        double paperHeight = 792;
        double imageableX = 18;
        double imageableY = 18;
        double imageableWidth = 576;
        double imageableHeight = 756;
        double topMargin = 0;
        double leftMargin = 0;
        double bottomMargin = 0;
        double rightMargin = 0;
        bool automaticPagination = false;
        bool centred = true;
    };

    virtual ~PageRenderer() = default;
    // The view's picture of that many pixels in the format; none when it cannot be made.
    virtual std::optional<std::string> imageData(WebView& view, int width, int height, ImageFormat format) = 0;
    // The view's whole frame as a PDF document.
    virtual std::optional<std::string> pdfData(WebView& view, double width, double height) = 0;
    virtual PrintSettings printSettings() { return PrintSettings(); }
    virtual void runPrintOperation(WebView& view, const PrintSettings& settings) = 0;
};
