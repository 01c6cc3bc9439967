#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Shell/PlatformApplication.h"
#include "Platform/UserDefaults.h"

class InstanceLock;
class PVCrashReporter;
class ZLMACOnboardingController;
class ZLMACPreferenceController;
class SoftwareUpdater;
class ZLMACDocumentController;
struct PlatformServices;

// The application's delegate: what exists once per run rather than once per window. It
// registers the defaults, clears the working folders an earlier run left (unless another
// instance is running), owns the document controller, receives callback addresses, routes the
// edit commands that no window takes, decides whether the application may quit, and keeps
// the places the user chose as bookmarks in the defaults. Main thread only.
class ZLMACApplicationDelegate : public ApplicationDelegate {
public:
    // The prefix of a bookmark's defaults key; the item's full path follows it directly.
    static constexpr const char* SandboxBookmarkPrefix = "SandboxBookmark:";

    // Registers the defaults, makes the document controller and becomes the application's
    // delegate.
    explicit ZLMACApplicationDelegate(PlatformServices& services);
    ~ZLMACApplicationDelegate() override;
    ZLMACApplicationDelegate(const ZLMACApplicationDelegate&) = delete;
    ZLMACApplicationDelegate& operator=(const ZLMACApplicationDelegate&) = delete;

    // "DefaultSkin" "Dark", "DefaultFontSize" 100, "PasteIncludesDependencies" YES; registered
    // only, nothing is stored.
    static void initialize(UserDefaults& defaults);

    ZLMACDocumentController& documentController() { return *m_documentController; }
    SoftwareUpdater* softwareUpdater() const { return m_softwareUpdater.get(); }
    // Whether this launch found no other instance running and cleared the working folders.
    bool clearedWorkingFoldersAtLaunch() const { return m_clearedWorkingFolders; }

    // ---- The application's steps ----
    void applicationWillFinishLaunching(void* notification) override;
    void applicationDidFinishLaunching(void* notification) override;
    bool applicationShouldOpenUntitledFile(void* sender) override;
    TerminateReply applicationShouldTerminate(void* sender) override;
    // A callback address from another program goes to the core's callback client.
    void handleGetURLEvent_withReplyEvent(const std::string& url, void* replyEvent);
    // Puts "Check For Updates..." and a separator under the first item of the application menu.
    void setupNonAppStoreMenu();

    // ---- Menu actions ----
    void checkForUpdates(void* sender);
    void cutBypass(void* sender);
    void copyBypass(void* sender);
    void pasteBypass(void* sender);
    void selectAllBypass(void* sender);
    // Whether the responder would take the action from a menu item.
    bool validateResponder_forAction(Responder* responder, const std::string& action);

    // ---- Places the user chose ----
    bool saveAccessToFileAtUrl(const std::string& path);
    // Storing none removes the entry.
    void setSandboxBookmark_forDirectoryPath(const std::optional<DefaultsBytes>& bookmark, const std::string& path);
    std::optional<DefaultsBytes> sandboxBookmarkForDirectoryPath(const std::string& path) const;
    // The folder whose access covers the path: the application's own folders, else the path or
    // its nearest parent with a bookmark; never "/".
    std::optional<std::string> sandboxDirectoryForFilePath(const std::string& path) const;
    std::string requestAccessToFileAtPath(const std::string& path) { return path; }
    bool stopAccessToFileAtPath(const std::string&) { return true; }

    // ---- The welcome screen's lists (ZLMACApplicationDelegateWelcome.cpp) ----
    // "Templates/Templates.json" and "Examples/Examples.json" among the resources, whole;
    // none when missing or unreadable.
    std::optional<std::string> standardTemplatesJson() const;
    std::optional<std::string> exampleTimelinesJson() const;
    // The ".xml" files (any letter case) of "CustomTemplates", in folder order:
    // [{"name":"NAME", "icon": "fa-star"},...], names escaped as in a JSON string.
    std::string customTemplatesJson() const;
    // The recent-documents list, each file downloaded and without a date, in Base64 JSON.
    std::string recentTimelinesJson() const;
    // The member of an entry of "Examples.json" that marks the example as carrying licensed
    // material; its text is the material's licence notice.
    static constexpr const char* LicensedMaterialKey = "licensedMaterial";
    // The licence notice of the example with that exact file name, when its entry is so
    // marked. An example is the same in its ".zell2" and ".zellzip" forms; none for any other.
    std::optional<std::string> licensedMaterialNoticeForExample(const std::string& fileName) const;

    bool respondsToSelector(const std::string& action) const override;
    bool performSelector_withObject(const std::string& action, void* sender) override;

    // ---- Preferences, tips and crash reports ----
    // The user default naming where crash reports go; empty (the default) means no check.
    static constexpr const char* CrashReportEndpointKey = "CrashReportEndpoint";
    // Each made on first use and kept for the run; null before.
    ZLMACPreferenceController* preferenceController() const { return m_preferenceController.get(); }
    ZLMACOnboardingController* onboardingController() const { return m_onboardingController.get(); }
    // The window of the launch's crash check; null when none was offered.
    const std::shared_ptr<PVCrashReporter>& crashReporter() const { return m_crashReporter; }
    void showPreferencePanel(void* sender);
    void showOnboardingForSequence_windowTitle(const std::string& sequenceName, const std::string& windowTitle);
    void showGettingStartedTips(void* sender);
    void showTimelineSettingsTips(void* sender);
    void showRelationshipViewTips(void* sender);
    void showNavigatingTips(void* sender);
    void showSyncingTips(void* sender);
    // The launch's crash check against the address in the user's defaults.
    void checkForCrashReport();

    // ---- Help ----
    // The user defaults naming the maker's help site (the support command opens it at
    // "/collection/1-desktop") and the maker's web site (whose "/support/" page the manual's
    // alert names). Empty (the default) means there is none: nothing is opened.
    static constexpr const char* HelpSiteAddressKey = "HelpSiteAddress";
    static constexpr const char* SupportSiteAddressKey = "SupportSiteAddress";
    // The manual among the resources, and the name of its copy under Application Support.
    static constexpr const char* UserManualFileName = "Zell Timeline 2 User Manual.pdf";
    // Opens the help site in the default browser.
    void openSupportSite(void* sender);
    // Copies the manual afresh into "Manual" under Application Support and opens the copy;
    // an "Error" alert names the support page when it cannot be copied.
    void openUserManual(void* sender);

private:
    // The actions of the preferences and tips windows; false for any other.
    static bool isToolWindowAction(const std::string& action);
    bool performToolWindowAction(const std::string& action, void* sender);
    std::unique_ptr<ZLMACPreferenceController> m_preferenceController;
    std::unique_ptr<ZLMACOnboardingController> m_onboardingController;
    std::shared_ptr<PVCrashReporter> m_crashReporter;

    void clearWorkingFoldersUnlessAnotherInstanceRuns();
    void routeEditCommand(const std::string& action, void* sender);

    PlatformServices& m_services;
    std::unique_ptr<ZLMACDocumentController> m_documentController;
    std::unique_ptr<SoftwareUpdater> m_softwareUpdater;
    std::unique_ptr<InstanceLock> m_instanceLock;
    bool m_clearedWorkingFolders = false;
};
