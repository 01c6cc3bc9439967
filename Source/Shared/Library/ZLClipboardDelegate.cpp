/*
 * Holds the process's clipboard service pointer, null until ZLInstallHostServices sets it.
 */
#include "Library/ZLClipboardDelegate.h"

ZLClipboardDelegate* gClipboardDelegate = nullptr;
