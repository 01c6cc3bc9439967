#include "App/Document/ZLMACDocument.h"

// No sync project opens on this platform yet, so no settings window is ever due.
void ZLMACDocument::showSyncSettingsNow() {}
