/*
 * Carries out the two help commands, the support site and the user manual. Both build web
 * addresses with MakerAddress from a site stored in the user defaults, so without a stored site no
 * page is opened. The manual is opened as a fresh copy under Application Support, and a failure on
 * the way there leads to an alert that names the support page instead.
 */
#include "App/Application/ZLMACApplicationDelegate.h"

#include <filesystem>
#include <optional>
#include <string>

#include "Library/ZLFileSystemDelegate.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/Workspace.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

const char* const kHelpSitePath = "/collection/1-desktop";
const char* const kSupportPagePath = "/support/";
// Ends in "at " because either the support address or the words "our support page" complete the
// sentence.
const char* const kManualFailure = "Could not open user manual. Please access the User Manual at ";

// The web address stored under the key with the path after it; none when no web address is
// stored there.
std::optional<std::string> MakerAddress(const UserDefaults* defaults, const char* key, const char* path)
{
    std::string site = defaults ? defaults->stringForKey(key).value_or(std::string()) : std::string();
    // A missing entry has become an empty string by now, so this one test is meant to turn away
    // both an absent address and text that is no web address.
    if (!ZLFileSystemDelegate::IsUrl(site))
        return std::nullopt;
    // The paths begin with a slash, so trailing ones on the site are dropped: a site stored with
    // two still ends up with exactly one before "support/".
    while (site.ends_with("/"))
        site.pop_back();
    return site + path;
}

}

void ZLMACApplicationDelegate::openSupportSite(void*)
{
    const std::optional<std::string> address =
        MakerAddress(m_services.userDefaults.get(), HelpSiteAddressKey, kHelpSitePath);
    if (!address) {
        if (m_services.systemLog)
            m_services.systemLog->log(std::string("No help site is set: ") + HelpSiteAddressKey + " names none.");
        return;
    }
    if (m_services.workspace)
        m_services.workspace->openURL(*address);
}

void ZLMACApplicationDelegate::openUserManual(void*)
{
    const fs::path resource = fs::path(m_services.resourcesFolder) / UserManualFileName;
    // Without a folder delegate this is empty and the target is a bare file name in the current
    // directory. The folder.empty() tests below keep that file from being removed or written.
    const std::string folder =
        gFileSystemDelegate ? gFileSystemDelegate->GetAppSupportSubdirectory("Manual", true) : std::string();
    const fs::path target = fs::path(folder) / UserManualFileName;

    // Each request copies afresh, so an updated manual replaces the earlier copy.
    std::error_code removeError;
    // The old copy has to go first, because copy_file without options fails when its target
    // exists. A target that was never there sets no error.
    if (!folder.empty() && fs::exists(target, removeError))
        fs::remove(target, removeError);
    std::error_code copyError;
    // The order matters: the copy is tried only when there is a folder, the old copy is gone and
    // the manual is a regular file.
    if (folder.empty() || removeError || !fs::is_regular_file(resource, copyError)
        || !fs::copy_file(resource, target, copyError) || copyError) {
        const std::optional<std::string> support =
            MakerAddress(m_services.userDefaults.get(), SupportSiteAddressKey, kSupportPagePath);
        Alert alert;
        alert.messageText = "Error";
        alert.informativeText = kManualFailure + support.value_or(std::string("our support page"));
        alert.buttons = {"OK"};
        if (m_services.alerts)
            m_services.alerts->runModal(alert);
        return;
    }
    if (m_services.workspace)
        m_services.workspace->openFile(target.string());
}
