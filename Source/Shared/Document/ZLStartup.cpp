/*
 * Deletes three named folders under the cache directory through gFileSystemDelegate, which must
 * already be set.
 */
#include "Document/ZLStartup.h"

#include "Library/ZLFileSystemDelegate.h"

void ClearStartupCacheFolders()
{
    for (const char* name : {"OpenDocuments", "Downloads", "TempSaving"}) {
        gFileSystemDelegate->RemoveDirectory(gFileSystemDelegate->GetCacheDirectory() + "/" + name);
    }
}
