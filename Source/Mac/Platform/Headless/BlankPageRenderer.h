#pragma once

#include <vector>

#include "Platform/Web/PageRenderer.h"

// The renderer of tests, which draw no page: a picture is a white canvas of the size asked, a
// PDF one page of that size, and each print operation is kept with its settings.
class BlankPageRenderer : public PageRenderer {
public:
    struct PrintJob {
        WebView* view = nullptr;
        PrintSettings settings;
    };

    std::optional<std::string> imageData(WebView& view, int width, int height, ImageFormat format) override;
    std::optional<std::string> pdfData(WebView& view, double width, double height) override;
    void runPrintOperation(WebView& view, const PrintSettings& settings) override;
    const std::vector<PrintJob>& printJobs() const { return m_printJobs; }

private:
    std::vector<PrintJob> m_printJobs;
};
