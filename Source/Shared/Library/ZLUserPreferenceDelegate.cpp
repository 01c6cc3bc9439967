/*
 * Defines the process-wide preference service pointer, null until one is installed.
 */
#include "Library/ZLUserPreferenceDelegate.h"

ZLUserPreferenceDelegate* gUserPreferenceDelegate = nullptr;
