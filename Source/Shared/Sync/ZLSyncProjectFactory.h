#pragma once

#include <memory>
#include <string>

struct ErrorReport;
class ZLSyncManager;
class ZLSyncProject;

// Where the sync manager gets its project objects, so that it names no project kind itself.
// Each kind's own files answer here once the kind can be opened.
namespace ZLSyncProjectFactory {

// A Scrivener project made for the manager and opened at the path; null with the error filled
// when it does not open.
std::unique_ptr<ZLSyncProject> OpenScrivenerProject(ZLSyncManager* manager, const std::string& path,
                                                    ErrorReport& error);
// A new, not yet opened Ulysses project for the manager.
std::unique_ptr<ZLSyncProject> CreateUlyssesProject(ZLSyncManager* manager, ErrorReport& error);

}
