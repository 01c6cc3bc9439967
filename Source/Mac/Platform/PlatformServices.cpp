/*
 * Defines the constructor and destructor where the service headers are included, because the
 * unique_ptr members of forward-declared classes need complete types to be destroyed. The
 * destructor drops the host services while every other member is still alive.
 */
#include "Platform/PlatformServices.h"

#include "Library/ZLHttpManager.h"
#include "Platform/Clock.h"
#include "Platform/Locale.h"
#include "Platform/MainLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pasteboard.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/PreviewPanel.h"
#include "Platform/Shell/Workspace.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"
#include "Platform/Web/WebView.h"

PlatformServices::PlatformServices() = default;

PlatformServices::~PlatformServices()
{
    // The host services may hold the others; they go before anything they use.
    installedHostServices.reset();
}
