#pragma once

#include <string>

#include "Library/FMColor.h"

class ZLSyncManager;

// What the Scrivener project asks of its sync manager, in one place so the manager's own
// calls can take over without touching the project.

// The colour a new label of that name gets: the template's colour of exactly that name, grey
// when there is none.
FMLibrary::FMColor ZLScrivenerColorForName(ZLSyncManager* manager, const std::string& name);

// Tells the user that the project could not be written back.
void ZLScrivenerReportSyncError(ZLSyncManager* manager, const std::string& message);
