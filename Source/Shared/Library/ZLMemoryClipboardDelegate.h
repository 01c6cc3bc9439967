#pragma once

#include <optional>
#include <string>

#include "Library/ZLClipboardDelegate.h"

// A clipboard private to the process: for tests and for hosts without a system clipboard.
class ZLMemoryClipboardDelegate : public ZLClipboardDelegate {
public:
    void SetEventData(const std::string& text) override;
    std::string GetEventData() override;
    bool HasEventData() override;

    // Empties the clipboard, as when another application copied something else.
    void Clear();

private:
    std::optional<std::string> m_eventData;
};
