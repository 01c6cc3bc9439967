#pragma once

#include <string>

// The system clipboard for events copied between documents. One instance lives for the
// whole process, installed with ZLInstallHostServices.
class ZLClipboardDelegate {
public:
    virtual ~ZLClipboardDelegate() = default;

    // Replaces the clipboard's contents by the text under the application's event-data type.
    virtual void SetEventData(const std::string& text) = 0;
    // That text back; empty when the clipboard holds none.
    virtual std::string GetEventData() = 0;
    virtual bool HasEventData() = 0;
};

// The process's clipboard service.
extern ZLClipboardDelegate* gClipboardDelegate;
