#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Shell/Controls.h"
#include "Platform/Shell/Window.h"

struct PlatformServices;

// The crash report window: the assembled report beside the user's own description, sent on
// request to the address the user set as one multipart form field "crashlog". Whatever the
// user does (send, ignore, close), the moment is stored, so a crash is offered once. Nothing
// leaves the machine before the user presses send. Main thread only.
class PVCrashReporter : public WindowDelegate, public std::enable_shared_from_this<PVCrashReporter> {
public:
    static constexpr const char* LastCrashReportDateKey = "PVCrashReporterLastCrashReportDate";
    static constexpr const char* Boundary = "0xKhTmLbOuNdArY";
    static constexpr const char* FailureTitle = "Could not submit crash report.";

    // Keeps both texts, loads the window (filling it) and shows it.
    static std::shared_ptr<PVCrashReporter> initWithCrashLogString_cgiPath(PlatformServices& services,
                                                                           std::string crashLogString,
                                                                           std::string cgiPath);
    PVCrashReporter(PlatformServices& services, std::string crashLogString, std::string cgiPath);
    // Drops a request still running: its answer reaches nobody.
    ~PVCrashReporter() override;
    PVCrashReporter(const PVCrashReporter&) = delete;
    PVCrashReporter& operator=(const PVCrashReporter&) = delete;

    std::string windowNibName() const { return "PVCrashReporter"; }
    Window& window() { return *m_window; }
    // Fills the window once a report text is present; the report then lives in its view.
    void windowDidLoad();

    // What the window shows: the report, and the description the user writes.
    std::string reportText() const { return crashLogTextView.string; }
    std::string informationText() const { return informationTextView.string; }
    void setInformationText(const std::string& text) { informationTextView.string = text; }

    // The send button: the description and the report, posted to the address as a form.
    void sendCrashReport(void* sender);
    // The ignore button: stores the time and closes the window.
    void ignoreCrashReport(void* sender);
    // Closing the window in any way stores the time.
    void windowWillClose(void* notification);
    // Closes the window (windowWillClose first).
    void close();
    bool isSending() const { return !m_connection.empty(); }

    // The request's end, on the main thread: only an answer with a 2xx status counts as sent.
    void connectionDidFinishLoading();
    void connection_didFailWithError(const std::string& error);
    // With an error: the alert "Could not submit crash report." with the error's text; then,
    // in every case, the window closes.
    void showFinishedMessage(const std::optional<std::string>& error);

    // The form's body for the text: the boundary inside the text is renamed first.
    static std::string MultipartBody(const std::string& text);

    const std::string& crashLogString() const { return m_crashLogString; }
    const std::string& cgiPath() const { return m_cgiPath; }

    // ---- The window's controls ----
    TextField titleTextField;
    TextField explanationTextField;
    Control tabView;
    TextView informationTextView;
    TextView crashLogTextView;
    Button sendButton;
    Button ignoreButton;
    ProgressIndicator progressIndicator;

private:
    void storeReportTime();
    // The finishing message goes through the main loop, as the request's end may come from
    // inside the manager.
    void postFinishedMessage(const std::optional<std::string>& error);

    PlatformServices& m_services;
    std::unique_ptr<Window> m_window;
    std::string m_crashLogString;
    std::string m_cgiPath;
    // The running request's id; empty when none runs.
    std::string m_connection;
    bool m_closed = false;
};
