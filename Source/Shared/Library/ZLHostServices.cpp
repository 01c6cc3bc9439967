/*
 * Checks all five service pointers before it stores any of them, so a refused call leaves the
 * globals as they were. The services stay the caller's property, since only their pointers are
 * copied.
 */
#include "Library/ZLHostServices.h"

#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"

bool ZLInstallHostServices(const ZLHostServices& services)
{
    if (!services.fileSystem || !services.application || !services.clipboard || !services.dateFormat
        || !services.userPreferences)
        return false;
    gFileSystemDelegate = services.fileSystem;
    gApplicationDelegate = services.application;
    gClipboardDelegate = services.clipboard;
    gDateFormatDelegate = services.dateFormat;
    gUserPreferenceDelegate = services.userPreferences;
    return true;
}
