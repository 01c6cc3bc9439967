#pragma once

#include "Library/ZLStandardFileSystemDelegate.h"

struct PlatformServices;

// The application's folders for the file-system service: the resources as bundle, the
// platform's data and cache folders, or the user's XDG folders for the executable's name.
ZLStandardFileSystemDelegate::Folders PlatformFolders(const PlatformServices& platform);
