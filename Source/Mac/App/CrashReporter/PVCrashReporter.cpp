/*
 * Fills and shows a window with a crash log and a form for the user's own words, and posts both as
 * one form field when asked. The texts start as templates, are completed once when the window
 * loads, and are read back from the views at sending. The request's answer returns through a weak
 * reference, then usually through the main loop, to a final message that closes the window.
 * Closing stores the current time in the user defaults, whether the report was sent, failed or was
 * ignored.
 */
#include "App/CrashReporter/PVCrashReporter.h"

#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include "Library/FMStringUtilities.h"
#include "Library/ZLHttpManager.h"
#include "Platform/Clock.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/UserDefaults.h"

namespace {

const char* const kApplicationName = "Zell Timeline 2";
// Does not itself contain the boundary, so text that has been through the replacement cannot end
// the form part early.
const char* const kBoundaryStandIn = "USED_TO_BE_KHTMLBOUNDARY";
// Must match the numbered lines of kInformationTemplate character for character; otherwise the
// search in windowDidLoad finds nothing and no text is selected.
const char* const kSelectedTemplatePart = "1) ...\n\n2) ...";

// The window layout's texts, with their placeholders.
const char* const kTitleTemplate = "%%APPNAME quit unexpectedly";
const char* const kExplanationTemplate =
    "%%APPNAME quit unexpectedly the last time it was used. Sending the report below helps us find the "
    "cause; if you would rather write to us, use %%SUPPORT.";
const char* const kInformationTemplate =
    "Name: %%LONGUSERNAME\nEmail: %%EMAILADDRESS\n\nWhat were you doing in %%APPNAME when it quit?\n\n"
    "1) ...\n\n2) ...\n";

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    FMLibrary::ReplaceAll(text, placeholder, value);
    return text;
}

// The account's full name is the part of the gecos field before the first comma: "Full Name,Room
// 4" gives "Full Name", and a field without a comma is taken whole. An empty one falls back to the
// login name, and a user without a passwd entry gives empty text.
std::string UserFullName()
{
    const passwd* user = ::getpwuid(::getuid());
    if (!user)
        return std::string();
    const std::string gecos = user->pw_gecos ? user->pw_gecos : "";
    const std::string fullName = gecos.substr(0, gecos.find(','));
    return !fullName.empty() ? fullName : std::string(user->pw_name ? user->pw_name : "");
}

std::optional<std::string> SupportContact(const std::string& resourcesFolder)
{
    std::ifstream file(resourcesFolder + "/crashreporter-support-email.txt", std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    std::string contact = text.str();
    // Strips line ends of either kind, as the contact is placed in the middle of a sentence.
    while (!contact.empty() && (contact.back() == '\n' || contact.back() == '\r'))
        contact.pop_back();
    return contact;
}

}

std::shared_ptr<PVCrashReporter> PVCrashReporter::initWithCrashLogString_cgiPath(PlatformServices& services,
                                                                                 std::string crashLogString,
                                                                                 std::string cgiPath)
{
    // Shared ownership has to exist before a request is sent, because the callbacks reach the
    // reporter through weak_from_this().
    auto reporter = std::make_shared<PVCrashReporter>(services, std::move(crashLogString), std::move(cgiPath));
    reporter->windowDidLoad();
    return reporter;
}

PVCrashReporter::PVCrashReporter(PlatformServices& services, std::string crashLogString, std::string cgiPath)
    : m_services(services)
    , m_window(std::make_unique<Window>(services.application.get()))
    , m_crashLogString(std::move(crashLogString))
    , m_cgiPath(std::move(cgiPath))
{
    m_window->setDelegate(this);
    m_window->setTitle("Crash Report");
    m_window->setCloseRequestHandler([this] { close(); });
    titleTextField.stringValue = kTitleTemplate;
    explanationTextField.stringValue = kExplanationTemplate;
    informationTextView.string = kInformationTemplate;
    sendButton.title = "Send Report";
    ignoreButton.title = "Ignore";
}

PVCrashReporter::~PVCrashReporter()
{
    if (!m_connection.empty() && m_services.httpManager)
        m_services.httpManager->Cancel(m_connection);
    // The window holds a plain pointer to this object and a handler that captures it, so both are
    // detached before the members are destroyed.
    m_window->setDelegate(nullptr);
    m_window->setCloseRequestHandler(nullptr);
}

void PVCrashReporter::windowDidLoad()
{
    // Without a report the window stays hidden with its placeholders unfilled. The text is moved
    // out below, so a second call also stops here.
    if (m_crashLogString.empty())
        return;
    const std::string name = kApplicationName;
    titleTextField.stringValue = Replaced(titleTextField.stringValue, "%%APPNAME", name);
    const std::string support =
        SupportContact(m_services.resourcesFolder).value_or(std::string("our support e-mail address"));
    explanationTextField.stringValue =
        Replaced(Replaced(explanationTextField.stringValue, "%%APPNAME", name), "%%SUPPORT", support);
    std::string information = Replaced(informationTextView.string, "%%APPNAME", name);
    information = Replaced(information, "%%LONGUSERNAME", UserFullName());
    information = Replaced(information, "%%EMAILADDRESS", "<Your Email Address here>");
    informationTextView.string = information;
    // Searched only after the replacements, since the inserted names shift the position. The
    // selection covers 14 characters, so typing replaces the sample lines.
    const std::size_t selected = information.find(kSelectedTemplatePart);
    if (selected != std::string::npos) {
        informationTextView.selectionStart = selected;
        informationTextView.selectionLength = std::string(kSelectedTemplatePart).size();
    }
    crashLogTextView.string = m_crashLogString;
    m_crashLogString.clear();
    m_window->makeKeyAndOrderFront(nullptr);
}

std::string PVCrashReporter::MultipartBody(const std::string& text)
{
    // A boundary inside the text would be read as the end of the field: "x 0xKhTmLbOuNdArY" is
    // sent as "x USED_TO_BE_KHTMLBOUNDARY". The line break before the closing boundary belongs to
    // the delimiter, not to the field's data.
    std::string data = text;
    FMLibrary::ReplaceAll(data, Boundary, kBoundaryStandIn);
    const std::string boundary = Boundary;
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\n" + data + "\r\n--"
           + boundary + "--\r\n";
}

void PVCrashReporter::sendCrashReport(void*)
{
    // A second press while a request runs, or a press after closing, sends nothing.
    if (!m_connection.empty() || m_closed)
        return;
    ZLHttpManager* http = m_services.httpManager.get();
    if (!http) {
        showFinishedMessage(std::string("No connection to send the report through."));
        return;
    }
    ZLHttpRequest request;
    request.url = m_cgiPath;
    request.method = "POST";
    request.body = MultipartBody(informationTextView.string + "\n\n----------\n\n" + crashLogTextView.string);
    request.headers["Content-Type"] = std::string("multipart/form-data; boundary=") + Boundary;
    request.headers["User-Agent"] = "PVCrashReporter";
    // Counts bytes, and of the finished body, so it must come after the body is built.
    request.headers["Content-Length"] = std::to_string(request.body.size());

    progressIndicator.animating = true;
    sendButton.enabled = false;
    ignoreButton.enabled = false;
    // Held weakly so that a pending request does not keep a closed window's reporter alive.
    std::weak_ptr<PVCrashReporter> weakSelf = weak_from_this();
    // The id is kept before the answer can come: a manager may answer at once.
    m_connection = "sending";
    const std::string id = http->Send(request, [weakSelf](const ZLHttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Redirects count as failures too. Status 0 is handled as no answer at all, with the
        // response text as the reason when there is one.
        if (response.status >= 200 && response.status < 300) {
            self->connectionDidFinishLoading();
        } else if (response.status == 0) {
            self->connection_didFailWithError(response.text.empty() ? std::string("The server could not be reached.")
                                                                    : response.text);
        } else {
            self->connection_didFailWithError("The server answered with the status " + std::to_string(response.status)
                                              + ".");
        }
    });
    // Empty here means the answer already came inside Send. Storing the id then would make
    // isSending() report a request that has ended.
    if (!m_connection.empty())
        m_connection = id;
}

void PVCrashReporter::ignoreCrashReport(void*)
{
    storeReportTime();
    close();
}

void PVCrashReporter::windowWillClose(void*)
{
    storeReportTime();
}

void PVCrashReporter::close()
{
    if (m_closed)
        return;
    // Set before the window is told to close, so a close request coming back from it returns at
    // once and the time is not stored again.
    m_closed = true;
    windowWillClose(nullptr);
    m_window->close();
}

void PVCrashReporter::connectionDidFinishLoading()
{
    m_connection.clear();
    storeReportTime();
    postFinishedMessage(std::nullopt);
}

void PVCrashReporter::connection_didFailWithError(const std::string& error)
{
    m_connection.clear();
    postFinishedMessage(error);
}

void PVCrashReporter::postFinishedMessage(const std::optional<std::string>& error)
{
    // The indicator stops at once, while the alert and the closing wait for the main loop. The
    // error is captured by value because the caller's string may be gone by then.
    progressIndicator.animating = false;
    if (!m_services.mainLoop) {
        showFinishedMessage(error);
        return;
    }
    std::weak_ptr<PVCrashReporter> weakSelf = weak_from_this();
    m_services.mainLoop->post([weakSelf, error] {
        if (auto self = weakSelf.lock())
            self->showFinishedMessage(error);
    });
}

void PVCrashReporter::showFinishedMessage(const std::optional<std::string>& error)
{
    // Without an alert presenter the error is not shown, but the window still closes.
    if (error && m_services.alerts) {
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = FailureTitle;
        alert.informativeText = *error;
        alert.buttons = {"OK"};
        m_services.alerts->runModal(alert);
    }
    close();
}

// Does nothing without defaults or a clock. Near 1.7 billion seconds a float moves in steps of
// 128, so 1700000100 is stored as 1700000128.
void PVCrashReporter::storeReportTime()
{
    if (!m_services.userDefaults || !m_services.clock)
        return;
    // Stored in single precision, as the check reads it back.
    m_services.userDefaults->setObject_forKey(DefaultsValue(static_cast<float>(m_services.clock->secondsSince1970())),
                                              LastCrashReportDateKey);
}
