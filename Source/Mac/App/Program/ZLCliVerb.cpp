/*
 * Gives the command-line verbs the steps they share: opening a timeline through the document
 * controller, running the main loop, sending messages and waiting for downloads. Work handed to
 * the controller may finish only while the loop runs, so a method starts it, calls pump and then
 * reads the result. Messages go out through the shared alerts object, except progress lines, which
 * are written straight to the error stream. The free functions at the end keep no state: they
 * explain a failed write, read names from a JSON list and shape text for messages.
 */
#include "App/Program/ZLCliVerb.h"

#include <unistd.h>

#include <filesystem>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>

#include <json/value.h>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/FileSystem/ZLBRGDownloadSessionList.h"
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "App/Program/ZLCliProgram.h"
#include "Document/ZLDocumentJson.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"

// The session keeps references only, so the services, delegate, alerts, panels and both streams
// must outlive it.
ZLCliSession::ZLCliSession(PlatformServices& services, ZLMACApplicationDelegate& delegate, CliAlerts& alerts,
                           CliPanels& panels, std::ostream& out, std::ostream& err, bool showProgress)
    : m_services(services)
    , m_delegate(delegate)
    , m_alerts(alerts)
    , m_panels(panels)
    , m_out(out)
    , m_err(err)
    , m_showProgress(showProgress)
{
}

namespace fs = std::filesystem;

std::shared_ptr<ZLMACDocument> ZLCliSession::openTimeline(const std::string& path)
{
    // The open would only say that the package did not unpack.
    std::error_code missing;
    // Only the error code matters here; it is also set when the path exists but cannot be
    // examined, for example below a folder that may not be searched.
    static_cast<void>(fs::status(path, missing));
    if (missing) {
        report(path + ": " + missing.message());
        return nullptr;
    }
    // The completion handler fills this local by reference, so the loop is pumped before it is
    // read.
    std::shared_ptr<ZLMACDocument> opened;
    std::error_code ignored;
    // Makes "a/../Plan.zellzip" started from /home/u into "/home/u/Plan.zellzip". On failure
    // absolute() gives an empty path, and the call below then falls back to the path as typed.
    const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    m_delegate.documentController().openDocumentWithContentsOfURL_display_completionHandler(
        absolute.empty() ? path : absolute, true,
        [&](std::shared_ptr<PlatformDocument> document, bool, const PlatformError* error) {
            if (error)
                m_alerts.presentError(*error);
            // The cast gives null both for a missing document and for one of another class, so the
            // caller has a single case to test.
            opened = std::dynamic_pointer_cast<ZLMACDocument>(document);
        });
    pump();
    if (opened)
        ZLCliRunReached("timeline-opened");
    return opened;
}

std::shared_ptr<ZLMACDocument> ZLCliSession::openTimelineToSave(const std::string& path)
{
    std::shared_ptr<ZLMACDocument> window = openTimeline(path);
    if (!window)
        return nullptr;
    // The refusal is asked of the opened window, so the timeline has to be open first; null tells
    // the verb to stop before it changes anything.
    if (const std::optional<PlatformError> refusal = window->saveInPlaceRefusal()) {
        m_alerts.presentError(*refusal);
        return nullptr;
    }
    return window;
}

void ZLCliSession::report(const std::string& message)
{
    m_alerts.report(message);
}

int ZLCliSession::fail(const std::string& message)
{
    report(message);
    return 1;
}

void ZLCliSession::listLine(const std::string& line)
{
    m_alerts.messages()->reportListLine(line);
}

void ZLCliSession::pump()
{
    // Thrown before the loop runs, so queued work stays undone. waitForDownloads drives the loop
    // itself and meets this only in its closing pump.
    if (m_failAllocations)
        throw std::bad_alloc();
    m_services.mainLoop->runUntilIdle();
}

void ZLCliSession::progress(const std::string& line)
{
    if (m_showProgress)
        m_err << CliMessages::VisibleText(line) << std::endl;
}

void ZLCliSession::waitForDownloads()
{
    auto* files = dynamic_cast<ZLBRGFileSystemDelegate*>(gFileSystemDelegate);
    if (!files)
        return;
    // Starts at zero and follows the count, so a line is written only when the number changes:
    // counts of 3, 3, 2, 0 give one line for 3 and one for 2.
    std::size_t shown = 0;
    const auto ended = [&] {
        const std::size_t left = files->sessionList().sessionList().size();
        if (left != shown && left > 0)
            progress(std::to_string(left) + " download(s) left ...");
        shown = left;
        return left == 0 || ZLCliStopSignal() != 0;
    };
    // In slices of the whole wait: a signal cannot wake the loop, so a stop is seen at the
    // end of the slice it came in.
    constexpr int kSlices = 2400;
    // 2400 slices of 0.25 seconds bound the wait at about ten minutes; after that the function
    // returns even if downloads are left.
    constexpr double kSlice = 0.25;
    for (int slice = 0; slice < kSlices; ++slice) {
        if (m_services.mainLoop->runUntil(ended, kSlice))
            break;
    }
    // Lets work that the last download queued, such as its completion, run before the verb goes
    // on.
    pump();
}

// Meant to be called after a write has failed: it looks at the target first, then at its folder,
// and returns the first obstacle found.
std::string ZLCliWriteFailureReason(const std::string& path)
{
    const auto reason = [](std::errc code) { return std::make_error_code(code).message(); };
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing target is no obstacle in itself, since the write would create it; a missing folder
    // is caught further down.
    if (error && error != std::errc::no_such_file_or_directory)
        return error.message();
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return reason(std::errc::is_a_directory);
        if (!fs::is_regular_file(status))
            return "not a regular file";
        // A file without write permission is kept even where the process could write it.
        constexpr fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        // Mode 0444 shares no bit with 0222 and is refused by the first test even for root, for
        // whom access() would succeed. A 0644 file of another user passes the first test and fails
        // the second.
        if ((status.permissions() & writable) == fs::perms::none || ::access(path.c_str(), W_OK) != 0)
            return reason(std::errc::permission_denied);
    }
    // A bare name such as "Plan.csv" has an empty parent, which stands for the current folder.
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    const fs::file_status folderStatus = fs::status(folder, error);
    if (error)
        return error.message();
    if (!fs::is_directory(folderStatus))
        return reason(std::errc::not_a_directory);
    // Write permission on the folder counts only when the file must be created; an existing file
    // can be rewritten without it.
    if (!fs::exists(status) && ::access(folder.c_str(), W_OK) != 0)
        return reason(std::errc::permission_denied);
    return "it could not be written whole (is the disk full?)";
}

std::vector<std::string> ZLCliListedNames(const std::string& json)
{
    std::vector<std::string> names;
    Json::Value list;
    if (!ParseJsonText(json, list) || !list.isArray())
        return names;
    for (const Json::Value& entry : list) {
        // The object test comes first because looking up a key in a number or string is an error
        // in JsonCpp; a missing "name" reads as null and is skipped.
        if (entry.isObject() && entry["name"].isString())
            names.push_back(entry["name"].asString());
    }
    return names;
}

std::string ZLCliJoinedNames(const std::vector<std::string>& names)
{
    if (names.empty())
        return "none";
    std::string joined = "\"" + names.front() + "\"";
    // Each name is quoted, and only the last is joined with "and": A, B, C become "A", "B" and
    // "C".
    for (std::size_t index = 1; index < names.size(); ++index)
        joined += (index + 1 == names.size() ? " and \"" : ", \"") + names[index] + "\"";
    return joined;
}

std::string ZLCliWrapped(const std::string& text, std::size_t indent, std::size_t start, std::size_t width)
{
    // Extraction splits at any whitespace, so line breaks and runs of blanks in the text become
    // single blanks.
    std::istringstream words(text);
    std::string wrapped;
    std::size_t lineLength = start;
    for (std::string word; words >> word;) {
        // With width 10, indent 2 and start 4, "alpha beta go" puts alpha at 9 columns; beta would
        // reach 14, so it opens a new line at 6, and go fits at 9. The first word never breaks,
        // and a word longer than the width stays whole.
        if (!wrapped.empty() && lineLength + 1 + word.size() > width) {
            wrapped += "\n" + std::string(indent, ' ');
            lineLength = indent;
        } else if (!wrapped.empty()) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}
