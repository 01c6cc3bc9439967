/*
 * Starts from the user's own folders and lays the platform's over them. Resources are taken even
 * when empty, while an empty data or cache folder leaves the user's in force.
 */
#include "App/HostServices/PlatformFolders.h"

#include "Platform/PlatformServices.h"

ZLStandardFileSystemDelegate::Folders PlatformFolders(const PlatformServices& platform)
{
    ZLStandardFileSystemDelegate::Folders folders = ZLStandardFileSystemDelegate::UserFolders(platform.executableName);
    folders.bundle = platform.resourcesFolder;
    if (!platform.appSupportFolder.empty())
        folders.appSupport = platform.appSupportFolder;
    if (!platform.cacheFolder.empty())
        folders.cache = platform.cacheFolder;
    return folders;
}
