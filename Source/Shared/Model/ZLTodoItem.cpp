/*
 * Turns a check-list entry into JSON and back. FromJson sets aside the members it does not know,
 * and ToJson adds them again after its own, so that loading and saving a file does not lose them.
 * Only the id is required; without it no item is made.
 */
#include "Model/ZLTodoItem.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Model/ZLJsonMembers.h"

ZLTodoItem::ZLTodoItem(std::string id, std::string text, bool complete)
    : id(std::move(id)), text(std::move(text)), complete(complete)
{
}

std::unique_ptr<ZLTodoItem> ZLTodoItem::Create(const std::string& id, const std::string& text, bool complete)
{
    return std::make_unique<ZLTodoItem>(id, text, complete);
}

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"complete", "id", "text"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLTodoItem> ZLTodoItem::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    auto item = std::make_unique<ZLTodoItem>();
    // Each key that ToJson writes has to stand in kWrittenKeys. One left out would be kept as
    // unknown on reading and then meet the freshly written member of the same name.
    item->KeepUnknownMembers(json, kWrittenKeys);
    if (!ZLJsonMembers::ReadString(json, "id", item->id)) {
        error.code = 3;
        error.message = "TodoItem missing ID";
        return nullptr;
    }
    ZLJsonMembers::ReadString(json, "text", item->text);
    ZLJsonMembers::ReadBool(json, "complete", item->complete);
    return item;
}

Json::Value ZLTodoItem::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "id") = id;
    Member(json, "text") = text;
    Member(json, "complete") = complete;
    AddKeptMembers(json);
    return json;
}
