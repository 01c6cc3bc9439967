/*
 * Stands in for the document window and records the bridge's notifications as text, the message
 * name followed by its arguments where they are kept. Payloads of the web view update are stored
 * apart from the message list, and the real-file flag is simply held and returned without leaving
 * a message.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Bridge/ZLOBJDocumentProtocol.h"

// A document window that writes down every message it is sent, in order.
class RecordingWindow : public ZLOBJDocumentProtocol {
public:
    std::vector<std::string> messages;
    // One entry per updateWebKitJsonData message, in the same order. An update without JSON stays
    // an empty optional, distinct from an empty string.
    std::vector<std::optional<std::string>> updates;
    // Starts false; a test may set it directly, or the code under test through setIsRealFile.
    bool realFile = false;

    void updateChangeCount(int changeType) override { messages.push_back("updateChangeCount " + std::to_string(changeType)); }
    void updateWebKitJsonData(const std::optional<std::string>& json) override
    {
        messages.push_back("updateWebKitJsonData");
        updates.push_back(json);
    }
    void entityListUpdateRequired() override { messages.push_back("entityListUpdateRequired"); }
    void tagListUpdateRequired() override { messages.push_back("tagListUpdateRequired"); }
    void entityTypeListUpdateRequired() override { messages.push_back("entityTypeListUpdateRequired"); }
    void inspectorTemplateUpdateRequired() override { messages.push_back("inspectorTemplateUpdateRequired"); }
    void inspectorEventDataUpdateRequired() override { messages.push_back("inspectorEventDataUpdateRequired"); }
    void manageEntitiesDataUpdateRequired() override { messages.push_back("manageEntitiesDataUpdateRequired"); }
    void syncDataUpdateRequired() override { messages.push_back("syncDataUpdateRequired"); }
    void syncProgressUpdateRequired() override { messages.push_back("syncProgressUpdateRequired"); }
    void syncDataIsLoading() override { messages.push_back("syncDataIsLoading"); }
    void syncItemEditRequired(const std::string& itemId) override { messages.push_back("syncItemEditRequired " + itemId); }
    void syncErrorUpdateRequired_inProgress(const std::string& message, bool inProgress) override
    {
        // Recorded under a shortened name, without the _inProgress part: the message Offline with
        // true gives "syncErrorUpdateRequired Offline YES".
        messages.push_back("syncErrorUpdateRequired " + message + (inProgress ? " YES" : " NO"));
    }
    void zoomSliderScaleFactorUpdateRequired() override { messages.push_back("zoomSliderScaleFactorUpdateRequired"); }
    bool isRealFile() override { return realFile; }
    void setIsRealFile(bool value) override { realFile = value; }

    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> taken;
        // Only messages is emptied. The payloads in updates keep growing, so after a take the two
        // lists no longer start at the same update.
        taken.swap(messages);
        return taken;
    }
};
