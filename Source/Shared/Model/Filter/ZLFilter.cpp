/*
 * Keeps a filter's condition text, its editable items and its compiled predicate in step. The text
 * is the link between the other two: a new text is parsed into items and compiled, while a change
 * to the items first rewrites the text, which is then compiled. Only name and text are stored, so
 * a reader builds items and predicate again through Create. Matching tests the event itself and
 * then, if that fails, its descendants.
 */
#include "Model/Filter/ZLFilter.h"

#include <json/value.h>

#include <string_view>

#include <algorithm>
#include <utility>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLStructuralPredicates.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

// Starts with a no-op, so there is a predicate to ask even before the first text is compiled.
ZLFilter::ZLFilter(std::string name, ZLTimeline* timeline)
    : name(std::move(name)), predicate(std::make_unique<ZLNoOpPredicate>()), timeline(timeline)
{
}

// Defined here because the header only declares ZLPredicate, and deleting the owned predicate
// needs the full type.
ZLFilter::~ZLFilter() = default;

std::unique_ptr<ZLFilter> ZLFilter::Create(const std::string& name, const std::string& conditions,
                                           ZLTimeline* timeline)
{
    // Uses new because the constructor is private and std::make_unique could not call it.
    std::unique_ptr<ZLFilter> filter(new ZLFilter(name, timeline));
    filter->SetConditions(conditions);
    return filter;
}

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"conditions", "name"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLFilter> ZLFilter::FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error)
{
    std::string name;
    if (!ZLJsonMembers::ReadString(json, "name", name)) {
        error.code = 3;
        error.message = "Filter missing name";
        return nullptr;
    }
    std::string conditions;
    if (!ZLJsonMembers::ReadString(json, "conditions", conditions)) {
        error.code = 3;
        error.message = "Filter missing conditions";
        return nullptr;
    }
    std::unique_ptr<ZLFilter> filter = Create(name, conditions, timeline);
    // Has to follow Create, which makes the filter that holds the kept members; ToJson adds them
    // back.
    filter->KeepUnknownMembers(json, kWrittenKeys);
    return filter;
}

std::unique_ptr<ZLFilter> ZLFilter::FromXml(const FMXmlElement& element, ZLTimeline* timeline, ErrorReport& error)
{
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        error.code = 4;
        error.message = "ZLFilter missing Name element";
        return nullptr;
    }
    const FMXmlElement* conditions = element.GetChild("Conditions");
    if (conditions == nullptr) {
        error.code = 4;
        error.message = "ZLFilter missing Conditions element";
        return nullptr;
    }
    return Create(name->GetValue(), conditions->GetValue(), timeline);
}

Json::Value ZLFilter::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "name") = name;
    Member(json, "conditions") = conditions;
    AddKeptMembers(json);
    return json;
}

std::unique_ptr<FMXmlElement> ZLFilter::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Filter");
    element->AddChild("Name", name);
    element->AddChild("Conditions", conditions);
    return element;
}

void ZLFilter::SetConditions(const std::string& text)
{
    // The text is stored first because both steps below read it from the member.
    conditions = text;
    ParseConditions();
    CompilePredicate(timeline);
}

void ZLFilter::AddItem(const ZLFilterItem& item, ZLTimeline* compileTimeline)
{
    items.push_back(item);
    // The text must be rewritten before compiling, since the predicate is built from the text and
    // not from the items.
    FormatConditions();
    CompilePredicate(compileTimeline);
}

void ZLFilter::RemoveItem(const Guid& id, ZLTimeline* compileTimeline)
{
    const auto found = std::find_if(items.begin(), items.end(), [&id](const ZLFilterItem& item) { return item.id == id; });
    if (found != items.end())
        items.erase(found);
    // Runs even when no item had the id, so the text then takes the form FormatConditions gives
    // it.
    FormatConditions();
    CompilePredicate(compileTimeline);
}

int ZLFilter::Matches(const ZLEvent* event) const
{
    if (!event)
        return 0;
    if (predicate->Matches(*event, timeline))
        return 2;
    // Any passing descendant decides; the walk keeps its own list, so no depth of nesting
    // reaches the stack.
    std::vector<const ZLEvent*> pending;
    for (const auto& [id, child] : event->GetChildren())
        pending.push_back(child);
    // The last event added is tested first. The order does not affect the result, since one
    // passing descendant is enough for 1.
    while (!pending.empty()) {
        const ZLEvent* descendant = pending.back();
        pending.pop_back();
        if (predicate->Matches(*descendant, timeline))
            return 1;
        for (const auto& [id, child] : descendant->GetChildren())
            pending.push_back(child);
    }
    return 0;
}

std::string ZLFilter::GetDescription(ZLTimeline* describeTimeline) const
{
    return predicate->Describe(describeTimeline);
}

void ZLFilter::ParseConditions()
{
    // "Tag: a AND NOT Color: Red" gives two items: scope "Tag" with value "a", then logic "AND",
    // negate "NOT", scope "Color" and value "Red".
    ZLConditionTokens tokens = TokenizeConditions(conditions);
    items.clear();
    std::string logic;
    while (!tokens.empty()) {
        std::string negate;
        if (tokens.front() == "NOT") {
            negate = "NOT";
            tokens.pop_front();
        }
        if (tokens.empty())
            break;
        const std::string term = std::move(tokens.front());
        tokens.pop_front();
        const size_t colon = term.find(':');
        // Without a colon the position is npos, so the whole term becomes the scope and the value
        // stays empty.
        const std::string scope = FMLibrary::TrimString(std::string_view(term).substr(0, colon), " ");
        std::string value = colon == std::string::npos ? std::string() : term.substr(colon);
        // The value was cut from the colon on, so the colon goes here together with the blanks
        // after it: ": a" becomes "a".
        FMLibrary::TrimLeft(value, ": ");
        FMLibrary::TrimRight(value, " ");
        items.emplace_back(logic, negate, scope, value, Guid::NewGuid());
        if (tokens.empty())
            break;
        // Kept for the next round, where it becomes that item's logic.
        logic = std::move(tokens.front());
        tokens.pop_front();
    }
}

void ZLFilter::FormatConditions()
{
    std::string text;
    bool first = true;
    for (const ZLFilterItem& item : items) {
        // The first item may still hold a logic word, for instance after the item before it was
        // removed; it is left out so the text does not begin with a connective.
        if (!first)
            text += item.logic;
        first = false;
        text += ' ';
        text += item.negate;
        text += ' ';
        // A bare parenthesis in a scope or value would be split off as a token when the text is
        // compiled; ParsePredicateTerm reverses the escaping.
        text += FMLibrary::EscapeParentheses(item.scope);
        text += ": ";
        text += FMLibrary::EscapeParentheses(item.value);
        // This blank separates the value from the next logic word. Without it "a" and "AND" would
        // join into "aAND", which has no word boundary and is not read as a keyword.
        text += ' ';
    }
    conditions = std::move(text);
}

void ZLFilter::CompilePredicate(ZLTimeline* compileTimeline)
{
    // The old predicate is released only after the new one has been built.
    predicate = CompileConditions(conditions, compileTimeline);
}
