#include "Sync/ZLSyncProjectFactory.h"

#include "Library/ErrorReport.h"
#include "Sync/ZLSyncProject.h"

// Neither kind opens in this build yet: each says so plainly rather than calling a known kind
// unrecognised.
namespace ZLSyncProjectFactory {

std::unique_ptr<ZLSyncProject> OpenScrivenerProject(ZLSyncManager*, const std::string&, ErrorReport& error)
{
    return error.Fail(16, "Zell Timeline cannot sync with Scrivener projects in this version.");
}

std::unique_ptr<ZLSyncProject> CreateUlyssesProject(ZLSyncManager*, ErrorReport& error)
{
    return error.Fail(16, "Zell Timeline cannot sync with Ulysses in this version.");
}

}
