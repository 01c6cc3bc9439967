#include "Sync/ZLSyncProjectFactory.h"

#include "Library/ErrorReport.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncProject.h"

namespace ZLSyncProjectFactory {

std::unique_ptr<ZLSyncProject> OpenScrivenerProject(ZLSyncManager* manager, const std::string& path,
                                                    ErrorReport& error)
{
    return ZLScrivenerProject::Create(manager, path, error);
}

// Ulysses does not open in this build yet: it says so plainly rather than calling a known kind
// unrecognised.

std::unique_ptr<ZLSyncProject> CreateUlyssesProject(ZLSyncManager*, ErrorReport& error)
{
    return error.Fail(16, "Zell Timeline cannot sync with Ulysses in this version.");
}

}
