#include "Sync/ZLSyncProjectFactory.h"

#include "Library/ErrorReport.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"
#include "Sync/ZLSyncProject.h"

namespace ZLSyncProjectFactory {

std::unique_ptr<ZLSyncProject> OpenScrivenerProject(ZLSyncManager* manager, const std::string& path,
                                                    ErrorReport& error)
{
    return ZLScrivenerProject::Create(manager, path, error);
}

// The project asks Ulysses for its version at once; where nothing answers, the client's own
// error answer tells the document through the project's error path.
std::unique_ptr<ZLSyncProject> CreateUlyssesProject(ZLSyncManager* manager, ErrorReport&)
{
    return ZLUlyssesProject::Create(manager);
}

}
