#pragma once

#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;

// One entry of the timeline's check list. Kept beside the model: it has no observers and no
// undo; the operations that change it mark the document modified themselves.
class ZLTodoItem : public ZLSaveableJsonModel {
public:
    ZLTodoItem() = default;
    ZLTodoItem(std::string id, std::string text, bool complete);

    static std::unique_ptr<ZLTodoItem> Create(const std::string& id, const std::string& text, bool complete);
    // An item without "id" is not made (code 3); "text" and "complete" default to empty and
    // false. The timeline and the file version are not used.
    static std::unique_ptr<ZLTodoItem> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error);

    // {"id", "text", "complete"}, then the members a reader kept.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    const std::string& GetId() const { return id; }
    void SetId(const std::string& value) { id = value; }
    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }
    bool IsComplete() const { return complete; }
    void SetComplete(bool value) { complete = value; }

private:
    std::string id;
    std::string text;
    bool complete = false;
};
