#pragma once

class ZLFileSystemDelegate;
class ZLApplicationDelegate;
class ZLClipboardDelegate;
class ZLDateFormatDelegate;
class ZLUserPreferenceDelegate;

// The five host services the core calls through their global pointers.
struct ZLHostServices {
    ZLFileSystemDelegate* fileSystem = nullptr;
    ZLApplicationDelegate* application = nullptr;
    ZLClipboardDelegate* clipboard = nullptr;
    ZLDateFormatDelegate* dateFormat = nullptr;
    ZLUserPreferenceDelegate* userPreferences = nullptr;
};

// Sets the five global pointers at once. Called explicitly by main (and by the test main)
// before any document opens, so that no service depends on the order in which static
// initialisers of different libraries run. The services must live until the process ends.
// Installs nothing and answers false when one of them is missing.
bool ZLInstallHostServices(const ZLHostServices& services);
