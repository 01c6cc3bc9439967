#pragma once

#include "Library/ZLClipboardDelegate.h"

class Pasteboard;

// Copied events on the pasteboard under the application's private type, as UTF-8 text.
class ZLBRGClipboardDelegate : public ZLClipboardDelegate {
public:
    static constexpr const char* kEventDataType = "com.zell.zelltimeline2.eventData";

    explicit ZLBRGClipboardDelegate(Pasteboard& pasteboard);

    // Makes the private type the pasteboard's only one, dropping what it held.
    void SetEventData(const std::string& text) override;
    // Empty unless the pasteboard offers the private type with valid UTF-8.
    std::string GetEventData() override;
    bool HasEventData() override;

private:
    Pasteboard& m_pasteboard;
};
