/*
 * Carries saves from the window to the document and turns the outcome into a plain result plus an
 * optional platform error. The save to a file and the fetch of contents share one helper that
 * fills the error on failure, while the backup save gives just a yes or no.
 */
#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGText.h"
#include "Library/ErrorReport.h"
#include "Platform/PlatformError.h"

namespace {

// A failed save names its cause in the domain, as the shell shows it; a writer that gave no
// message still reports a failure the user can read.
void ReportSaveFailure(const ErrorReport& report, PlatformError* error)
{
    if (!error)
        return;
    // The error is given code 101 whatever the report's own code was, so callers can tell failures
    // apart by the text alone.
    std::string domain = ZLBRGPlatformString(report.message).value_or(std::string());
    if (domain.empty())
        domain = "The document could not be saved.";
    *error = PlatformError{std::move(domain), 101, {}};
}

}

bool ZLBRGDocumentBridge::saveToTemporaryFileURL_finalFileURL_error(const std::string& temporaryPath,
                                                                    const std::string& finalPath,
                                                                    PlatformError* error)
{
    ErrorReport report;
    if (wrappedDoc->SaveAs(temporaryPath, finalPath, report) == 0)
        return true;
    ReportSaveFailure(report, error);
    return false;
}

std::optional<std::string> ZLBRGDocumentBridge::documentContentsToSaveToFinalFileURL_error(const std::string& finalPath,
                                                                                        PlatformError* error)
{
    const ZLDocument::Contents contents = wrappedDoc->DocumentContentsToSave(finalPath);
    if (contents.code != 0) {
        // A failed fetch brings a code but no message, so an empty one is passed.
        ReportSaveFailure(ErrorReport{contents.code, std::string(), {}}, error);
        return std::nullopt;
    }
    return ZLBRGPlatformString(contents.text);
}

bool ZLBRGDocumentBridge::saveBackup()
{
    ErrorReport report;
    wrappedDoc->SaveBackup(report);
    // The outcome is read from the report's code, where zero means success.
    return report.code == 0;
}
