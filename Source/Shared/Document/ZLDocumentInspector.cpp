/*
 * Gives the inspector its event data as text, built by the view manager, or a Base64-encoded
 * "enabled": false object when there is none.
 */
#include "Document/ZLDocument.h"

#include <json/value.h>

#include "Library/FMStringUtilities.h"
#include "Sync/ZLSyncManager.h"
#include "View/ZLViewManager.h"

std::string ZLDocument::InspectorEventJson() const
{
    if (!ViewManager) {
        Json::Value disabled(Json::objectValue);
        disabled["enabled"] = false;
        return FMLibrary::Base64Encode(WriteJson(disabled));
    }
    return ViewManager->BuildInspectorJson(SyncManager ? SyncManager->GetProjectId() : std::string());
}
