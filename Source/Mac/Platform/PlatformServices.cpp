#include "Platform/PlatformServices.h"

#include "Platform/Clock.h"
#include "Platform/Locale.h"
#include "Platform/MainLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pasteboard.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"

PlatformServices::PlatformServices() = default;

PlatformServices::~PlatformServices()
{
    // The host services may hold the others; they go before anything they use.
    installedHostServices.reset();
}
