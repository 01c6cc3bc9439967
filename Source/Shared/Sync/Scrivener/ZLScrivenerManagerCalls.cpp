#include "Sync/Scrivener/ZLScrivenerManagerCalls.h"

#include "Library/ZLApplicationDelegate.h"

FMLibrary::FMColor ZLScrivenerColorForName(ZLSyncManager*, const std::string&)
{
    // The manager cannot look template colours up yet: every new label is grey until it can.
    return FMLibrary::FMColor(0.5f, 0.5f, 0.5f, 1.0f);
}

void ZLScrivenerReportSyncError(ZLSyncManager*, const std::string& message)
{
    // The manager has no error channel to the page yet; the log keeps the failure visible.
    if (gApplicationDelegate)
        gApplicationDelegate->Log(message);
}
