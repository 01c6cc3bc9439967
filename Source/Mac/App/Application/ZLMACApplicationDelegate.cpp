/*
 * Runs the parts of the program that exist once per run: start-up, quitting, menu commands,
 * callback addresses and remembered folders. Construction registers the defaults, makes the
 * document controller and hooks both itself and the main menu into the application. The launch
 * steps then clear the working folders, start the updater, add the update item to that menu and
 * look for a crash log. Menu actions arrive as text through respondsToSelector and
 * performSelector_withObject, which pass preferences and tips on to the tool window methods. The
 * application, the defaults and the folder delegate may each be null; steps that need them are
 * then skipped.
 */
#include "App/Application/ZLMACApplicationDelegate.h"

#include "App/CrashReporter/CrashReportCheck.h"
#include "App/CrashReporter/PVCrashReporter.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/Preferences/ZLMACPreferenceController.h"
#include "App/Tips/ZLMACOnboardingController.h"
#include "Document/ZLStartup.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/Linux/InstanceLock.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/SoftwareUpdater.h"
#include "Bridge/ZLBRGXCallbackUrlDelegateBridge.h"

namespace {

// setupNonAppStoreMenu finds the menu again by this title, so building and lookup must share the
// one constant.
const char* const kApplicationMenuTitle = "Zell Timeline 2";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix counts as no match. Otherwise a folder that could not be determined, and so
    // came back empty, would match whatever path is asked about.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The application menu of the main menu, made once, as the main menu's first item.
void BuildMainMenu(Menu& mainMenu)
{
    // The title is the sign that the menu was already built; without this return a second delegate
    // on the same application would add a second application menu.
    if (mainMenu.itemWithTitle(kApplicationMenuTitle))
        return;
    auto application = std::make_shared<MenuItem>(kApplicationMenuTitle, "");
    application->submenu = std::make_shared<Menu>(kApplicationMenuTitle);
    application->submenu->addItem(std::make_shared<MenuItem>("About Zell Timeline 2", "orderFrontStandardAboutPanel:"));
    application->submenu->addItem(MenuItem::separatorItem());
    application->submenu->addItem(std::make_shared<MenuItem>("Quit Zell Timeline 2", "terminate:", "q"));
    mainMenu.insertItem_atIndex(application, 0);
}

}

ZLMACApplicationDelegate::ZLMACApplicationDelegate(PlatformServices& services)
    : m_services(services)
{
    // The defaults are registered before the document controller is made, so whatever reads them
    // from then on finds the fallback values in place.
    if (services.userDefaults)
        initialize(*services.userDefaults);
    // Made first, so that it is the application's one document controller.
    m_documentController = std::make_unique<ZLMACDocumentController>(services);
    // Without an application the delegate still owns a document controller; only the hooks and the
    // menu are left out.
    if (services.application) {
        services.application->setDelegate(this);
        services.application->setDocumentController(m_documentController.get());
        BuildMainMenu(services.application->mainMenu());
    }
}

ZLMACApplicationDelegate::~ZLMACApplicationDelegate()
{
    // The windows go before the controller that lists them and the application forgets both.
    if (m_services.application) {
        // Each pointer is cleared only while it still names this object or its controller, so a
        // delegate or controller set later by someone else stays in place.
        if (m_services.application->delegate() == this)
            m_services.application->setDelegate(nullptr);
        if (m_services.application->documentController() == m_documentController.get())
            m_services.application->setDocumentController(nullptr);
    }
    // Needs the controller alive: the unique_ptr frees it only after this body has run.
    m_documentController->closeAllDocuments();
}

void ZLMACApplicationDelegate::initialize(UserDefaults& defaults)
{
    // The explicit std::string and std::int64_t fix the type each value is held as, which matters
    // because readers such as sandboxBookmarkForDirectoryPath pick a value out by its type.
    defaults.registerDefaults({{"DefaultSkin", DefaultsValue(std::string("Dark"))},
                               {"DefaultFontSize", DefaultsValue(std::int64_t(100))},
                               {"PasteIncludesDependencies", DefaultsValue(true)}});
}

// ---- Starting ----

void ZLMACApplicationDelegate::applicationWillFinishLaunching(void*)
{
    // Comes before the URL handler is set, so no callback arriving through that handler can run
    // ahead of the clearing.
    clearWorkingFoldersUnlessAnotherInstanceRuns();
    if (UserDefaults* defaults = m_services.userDefaults.get()) {
        // Stored rather than registered, so a true left in the defaults from before is overwritten
        // at each launch.
        defaults->setObject_forKey(DefaultsValue(false), "WebKitDeveloperExtras");
        defaults->setObject_forKey(DefaultsValue(false), "NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints");
    }
    m_softwareUpdater = std::make_unique<SoftwareUpdater>();
    m_softwareUpdater->startUpdater();
    if (m_services.application) {
        m_services.application->setGetURLEventHandler(
            [this](const std::string& url) { handleGetURLEvent_withReplyEvent(url, nullptr); });
    }
}

void ZLMACApplicationDelegate::clearWorkingFoldersUnlessAnotherInstanceRuns()
{
    if (!gFileSystemDelegate)
        return;
    // With an empty cache path the lock file would land at "/InstanceLock" in the root folder, so
    // neither the lock nor the clearing is attempted.
    const std::string cache = gFileSystemDelegate->GetCacheDirectory();
    if (cache.empty())
        return;
    // Another running instance keeps its unzipped timelines in these folders: only the one
    // instance that finds itself alone clears them.
    m_instanceLock = std::make_unique<InstanceLock>();
    // The clearing happens while the exclusive lock is held, before it gives way to the shared one
    // below. An instance that starts in the meantime cannot get the exclusive lock as well.
    if (m_instanceLock->tryLockExclusive(cache + "/InstanceLock")) {
        ClearStartupCacheFolders();
        m_clearedWorkingFolders = true;
    }
    // Done whether or not the exclusive attempt succeeded: an instance that holds the lock shared
    // keeps a later one from getting it exclusively, and so from clearing folders in use. The lock
    // object is a member so that it outlives this call.
    m_instanceLock->holdShared();
}

void ZLMACApplicationDelegate::applicationDidFinishLaunching(void*)
{
    setupNonAppStoreMenu();
    checkForCrashReport();
}

void ZLMACApplicationDelegate::setupNonAppStoreMenu()
{
    if (!m_services.application)
        return;
    std::shared_ptr<MenuItem> application = m_services.application->mainMenu().itemWithTitle(kApplicationMenuTitle);
    if (!application || !application->submenu)
        return;
    // Index 1 is the place right after "About Zell Timeline 2" at 0, and the separator then goes
    // to 2, right after the new item. Each call inserts another pair, so this is to run once per
    // launch, after the constructor has built the menu.
    application->submenu->insertItem_atIndex(std::make_shared<MenuItem>("Check For Updates...", "checkForUpdates:", ""),
                                             1);
    application->submenu->insertItem_atIndex(MenuItem::separatorItem(), 2);
}

bool ZLMACApplicationDelegate::applicationShouldOpenUntitledFile(void*)
{
    return true;
}

ApplicationDelegate::TerminateReply ZLMACApplicationDelegate::applicationShouldTerminate(void*)
{
    // The answer rests wholly on the document controller: when it says the documents cannot all be
    // closed, the quit is cancelled and the application keeps running.
    return m_documentController->canCloseAllDocuments() ? TerminateReply::TerminateNow
                                                        : TerminateReply::TerminateCancel;
}

void ZLMACApplicationDelegate::handleGetURLEvent_withReplyEvent(const std::string& url, void*)
{
    ZLBRGXCallbackUrlDelegateBridge::receiveResponse(url);
}

// ---- Menu actions ----

void ZLMACApplicationDelegate::checkForUpdates(void*)
{
    // The updater is made in applicationWillFinishLaunching; before that step the command does
    // nothing.
    if (m_softwareUpdater)
        m_softwareUpdater->checkForUpdates(this);
}

// Looks up who would take the action, with no preferred target, and performs it there. The target
// must pass two tests first: it validates the action, as for a menu item, and it responds to it.
// When there is no target or a test fails, the command is dropped silently.
void ZLMACApplicationDelegate::routeEditCommand(const std::string& action, void* sender)
{
    if (!m_services.application)
        return;
    Responder* target = m_services.application->targetForAction_to_from(action, nullptr, sender);
    if (target && validateResponder_forAction(target, action) && target->respondsToSelector(action))
        target->performSelector_withObject(action, sender);
}

void ZLMACApplicationDelegate::cutBypass(void* sender)
{
    // Sent on as "cut:", while respondsToSelector here accepts only "cutBypass:", so the routed
    // command is not one this delegate claims for itself. The copy, paste and select-all forms
    // work the same way.
    routeEditCommand("cut:", sender);
}

void ZLMACApplicationDelegate::copyBypass(void* sender)
{
    routeEditCommand("copy:", sender);
}

void ZLMACApplicationDelegate::pasteBypass(void* sender)
{
    routeEditCommand("paste:", sender);
}

void ZLMACApplicationDelegate::selectAllBypass(void* sender)
{
    routeEditCommand("selectAll:", sender);
}

bool ZLMACApplicationDelegate::validateResponder_forAction(Responder* responder, const std::string& action)
{
    return ResponderValidatesAction(responder, action);
}

bool ZLMACApplicationDelegate::respondsToSelector(const std::string& action) const
{
    // Keep this list in step with performSelector_withObject: an action named only here would be
    // announced as available and then fall through to performToolWindowAction, which returns false
    // for it.
    return action == "checkForUpdates:" || action == "cutBypass:" || action == "copyBypass:"
           || action == "pasteBypass:" || action == "selectAllBypass:" || action == "openSupportSite:"
           || action == "openUserManual:" || isToolWindowAction(action);
}

bool ZLMACApplicationDelegate::performSelector_withObject(const std::string& action, void* sender)
{
    // A name that matches none of these goes to performToolWindowAction, whose false for an
    // unknown action is passed on. The named commands report true even when they found nothing to
    // act on.
    if (action == "checkForUpdates:")
        checkForUpdates(sender);
    else if (action == "cutBypass:")
        cutBypass(sender);
    else if (action == "copyBypass:")
        copyBypass(sender);
    else if (action == "pasteBypass:")
        pasteBypass(sender);
    else if (action == "selectAllBypass:")
        selectAllBypass(sender);
    else if (action == "openSupportSite:")
        openSupportSite(sender);
    else if (action == "openUserManual:")
        openUserManual(sender);
    else
        return performToolWindowAction(action, sender);
    return true;
}

// ---- Places the user chose ----

bool ZLMACApplicationDelegate::saveAccessToFileAtUrl(const std::string& path)
{
    // This platform grants access by path: the bookmark is the path itself.
    setSandboxBookmark_forDirectoryPath(DefaultsBytes(path.begin(), path.end()), path);
    return true;
}

// The key is the prefix followed directly by the path. For "/data/plans" it is
// "SandboxBookmark:/data/plans", and saveAccessToFileAtUrl stores the path's own 11 bytes there.
// The path is used exactly as given, so a lookup needs the same spelling.
void ZLMACApplicationDelegate::setSandboxBookmark_forDirectoryPath(const std::optional<DefaultsBytes>& bookmark,
                                                                   const std::string& path)
{
    UserDefaults* defaults = m_services.userDefaults.get();
    if (!defaults)
        return;
    const std::string key = SandboxBookmarkPrefix + path;
    if (bookmark)
        defaults->setObject_forKey(DefaultsValue(*bookmark), key);
    else
        defaults->removeObjectForKey(key);
}

std::optional<DefaultsBytes> ZLMACApplicationDelegate::sandboxBookmarkForDirectoryPath(const std::string& path) const
{
    const UserDefaults* defaults = m_services.userDefaults.get();
    if (!defaults)
        return std::nullopt;
    const std::optional<DefaultsValue> value = defaults->objectForKey(SandboxBookmarkPrefix + path);
    // A value of another type under the key counts as no bookmark: get_if gives null for it
    // instead of throwing.
    const auto* bytes = value ? std::get_if<DefaultsBytes>(&*value) : nullptr;
    return bytes ? std::optional<DefaultsBytes>(*bytes) : std::nullopt;
}

std::optional<std::string> ZLMACApplicationDelegate::sandboxDirectoryForFilePath(const std::string& path) const
{
    // The application's own folders are answered first and need no bookmark in the defaults.
    if (gFileSystemDelegate) {
        const std::string support = gFileSystemDelegate->GetAppSupportDirectory();
        if (StartsWith(path, support))
            return support;
        const std::string cache = gFileSystemDelegate->GetCacheDirectory();
        if (StartsWith(path, cache))
            return cache;
    }
    const UserDefaults* defaults = m_services.userDefaults.get();
    std::string current = path;
    // Tries the path itself, then each parent in turn. "/a/b/c.txt" is looked up as "/a/b/c.txt",
    // "/a/b" and "/a"; the next step leaves "/", whose size of 1 ends the loop before it is looked
    // up. A relative path ends at its first component, where no slash is left.
    while (defaults && current.size() > 1) {
        if (defaults->objectForKey(SandboxBookmarkPrefix + current))
            return current;
        const std::size_t slash = current.find_last_of('/');
        if (slash == std::string::npos)
            break;
        // When the only slash is the leading one, it is kept: "/a" becomes "/" and not an empty
        // string.
        current.erase(slash == 0 ? 1 : slash);
    }
    return std::nullopt;
}

// ---- Preferences, tips and crash reports ----

namespace {

// One tips command: the action text a menu item sends, the sequence name handed to the onboarding
// controller and the title of its window.
struct TipsSequence {
    const char* action;
    const char* folder;
    const char* title;
};

// Both isToolWindowAction and performToolWindowAction read this table, so a new row is enough for
// the delegate to accept and perform another action by name. The folder cannot be derived from the
// action: "showSyncingTips:" uses "Syncing" but "showNavigatingTips:" uses "NavigatingTips".
constexpr TipsSequence kTipsSequences[] = {
    {"showGettingStartedTips:", "GettingStarted", "Getting Started Tips"},
    {"showTimelineSettingsTips:", "TimelineSettings", "Timeline Settings Tips"},
    {"showRelationshipViewTips:", "RelationshipView", "Relationship View Tips"},
    {"showNavigatingTips:", "NavigatingTips", "Navigating Tips"},
    {"showSyncingTips:", "Syncing", "Syncing Tips"},
};

// The match is exact, colon included. The pointer refers into the constant table, so it stays
// valid for the whole run; null means the action is no tips command.
const TipsSequence* TipsSequenceForAction(const std::string& action)
{
    for (const TipsSequence& sequence : kTipsSequences) {
        if (action == sequence.action)
            return &sequence;
    }
    return nullptr;
}

}

void ZLMACApplicationDelegate::showPreferencePanel(void* sender)
{
    if (!m_preferenceController)
        m_preferenceController = std::make_unique<ZLMACPreferenceController>(m_services, this);
    m_preferenceController->showWindow(sender);
}

void ZLMACApplicationDelegate::showOnboardingForSequence_windowTitle(const std::string& sequenceName,
                                                                     const std::string& windowTitle)
{
    // One controller serves all the sequences. The sequence is set before the window is shown, so
    // the window comes up with the requested one.
    if (!m_onboardingController)
        m_onboardingController = std::make_unique<ZLMACOnboardingController>(m_services);
    m_onboardingController->showOnboardingSequence_windowTitle(sequenceName, windowTitle);
    m_onboardingController->showWindow(this);
}

void ZLMACApplicationDelegate::showGettingStartedTips(void* sender)
{
    // Goes through the table so that folder and title are written in one place only, as do the
    // other tips methods below. The result can be ignored because the action has a row there.
    performToolWindowAction("showGettingStartedTips:", sender);
}

void ZLMACApplicationDelegate::showTimelineSettingsTips(void* sender)
{
    performToolWindowAction("showTimelineSettingsTips:", sender);
}

void ZLMACApplicationDelegate::showRelationshipViewTips(void* sender)
{
    performToolWindowAction("showRelationshipViewTips:", sender);
}

void ZLMACApplicationDelegate::showNavigatingTips(void* sender)
{
    performToolWindowAction("showNavigatingTips:", sender);
}

void ZLMACApplicationDelegate::showSyncingTips(void* sender)
{
    performToolWindowAction("showSyncingTips:", sender);
}

void ZLMACApplicationDelegate::checkForCrashReport()
{
    // There is no address of our own: reports go only where the user said they may.
    const std::string endpoint =
        m_services.userDefaults ? m_services.userDefaults->stringForKey(CrashReportEndpointKey).value_or(std::string())
                                : std::string();
    // An empty endpoint makes this return null without looking at any file. The member keeps a
    // share in the reporter, so it lives on after this call.
    m_crashReporter = CheckForCrashReport(m_services, endpoint);
}

bool ZLMACApplicationDelegate::isToolWindowAction(const std::string& action)
{
    // Must accept exactly the actions that performToolWindowAction carries out, since
    // respondsToSelector answers from here.
    return action == "showPreferencePanel:" || TipsSequenceForAction(action) != nullptr;
}

bool ZLMACApplicationDelegate::performToolWindowAction(const std::string& action, void* sender)
{
    if (action == "showPreferencePanel:") {
        showPreferencePanel(sender);
        return true;
    }
    const TipsSequence* sequence = TipsSequenceForAction(action);
    if (!sequence)
        return false;
    showOnboardingForSequence_windowTitle(sequence->folder, sequence->title);
    return true;
}
