// The sync data record lives with the timeline in the model, which knows nothing of outside
// projects; its one question about an outside item is answered here, where items are known.
#include "Model/SyncRecords/ZLSyncData.h"

#include "Library/FMStringUtilities.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Sync/ZLSyncItem.h"

bool ZLSyncData::IsItemIgnored(const ZLSyncItem& item) const
{
    if (IsItemIdIgnored(item.GetId()))
        return true;
    if (settings && settings->GetAutoIgnoreNonText() && !FMLibrary::EqualsIgnoreCase(item.GetType(), "document"))
        return true;
    for (const ZLSyncItem* level = &item; level != nullptr; level = level->GetParent()) {
        if (IsSubtreeIgnored(level->GetId()))
            return true;
    }
    return false;
}
