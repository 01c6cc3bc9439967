#include "App/Program/ZLCliVerb.h"

#include <filesystem>
#include <ostream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/FileSystem/ZLBRGDownloadSessionList.h"
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"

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

std::shared_ptr<ZLMACDocument> ZLCliSession::openTimeline(const std::string& path)
{
    std::shared_ptr<ZLMACDocument> opened;
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    m_delegate.documentController().openDocumentWithContentsOfURL_display_completionHandler(
        absolute.empty() ? path : absolute, true,
        [&](std::shared_ptr<PlatformDocument> document, bool, const PlatformError* error) {
            if (error)
                m_alerts.presentError(*error);
            opened = std::dynamic_pointer_cast<ZLMACDocument>(document);
        });
    pump();
    return opened;
}

void ZLCliSession::pump()
{
    m_services.mainLoop->runUntilIdle();
}

void ZLCliSession::progress(const std::string& line)
{
    if (m_showProgress)
        m_err << line << std::endl;
}

void ZLCliSession::waitForDownloads()
{
    auto* files = dynamic_cast<ZLBRGFileSystemDelegate*>(gFileSystemDelegate);
    if (!files)
        return;
    std::size_t shown = 0;
    m_services.mainLoop->runUntil(
        [&] {
            const std::size_t left = files->sessionList().sessionList().size();
            if (left != shown && left > 0)
                progress(std::to_string(left) + " download(s) left ...");
            shown = left;
            return left == 0;
        },
        600.0);
    pump();
}
