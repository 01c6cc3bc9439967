#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMObservable.h"
#include "Library/FMUndoAccess.h"
#include "Model/ZLSaveableJsonModel.h"
#include "Model/ZLXmlCodingProtocol.h"
#include "Model/Filter/ZLFilterItem.h"

class ZLEvent;
class ZLFilter;
class ZLPredicate;
class ZLTimeline;
struct ErrorReport;

enum class ZLFilterKeys : int {
    Name = 0,
    Predicate = 1,
    Items = 2,
    Conditions = 3,
};

// A named condition text with its two views: the compiled predicate tree, which tests events,
// and the condition items, which the page edits row by row. The timeline keeps one current
// filter ("Current Filter") and saved filters by name; it hands a filter its undo manager and
// notifies its own key when it changes one. A filter records no undo and notifies nothing:
// its text, items and tree change together, never apart.
class ZLFilter : public ZLSaveableJsonModel,
                 public ZLXmlCodingProtocol,
                 public FMLibrary::FMObservable<ZLFilter, ZLFilterKeys>,
                 public FMLibrary::FMUndoAccess {
public:
    ~ZLFilter() override;

    ZLFilter(const ZLFilter&) = delete;
    ZLFilter& operator=(const ZLFilter&) = delete;

    // The filter of the text, its items parsed and its tree compiled against the timeline,
    // which may be null (then only the fixed field names resolve).
    static std::unique_ptr<ZLFilter> Create(const std::string& name, const std::string& conditions,
                                            ZLTimeline* timeline);
    // Null without a text "name" ("Filter missing name") or "conditions" ("Filter missing
    // conditions"), code 3. The object is kept, so members this version does not know survive.
    static std::unique_ptr<ZLFilter> FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error);
    // Takes the element by any name ("CurrentFilter" or "Filter"). Null without a "Name" or
    // "Conditions" child ("ZLFilter missing Name element", "ZLFilter missing Conditions
    // element"), code 4.
    static std::unique_ptr<ZLFilter> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                             ErrorReport& error);

    // "name" and "conditions", then the members a reader kept.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
    // "Filter" with "Name" and "Conditions".
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;

    const std::string& GetName() const { return name; }
    // The timeline keys a saved filter by the name it had when it was added.
    void SetName(const std::string& newName) { name = newName; }
    const std::string& GetConditions() const { return conditions; }
    std::vector<ZLFilterItem> GetItems() const { return items; }
    // The compiled tree; never null.
    const ZLPredicate* GetPredicate() const { return predicate.get(); }
    ZLTimeline* GetTimeline() const { return timeline; }

    // A new text: new items (with new ids) and a new tree against the stored timeline.
    void SetConditions(const std::string& text);
    // Appends a copy of the item, rewrites the text from the items and compiles it against
    // the timeline given. The other items keep their ids.
    void AddItem(const ZLFilterItem& item, ZLTimeline* compileTimeline);
    // Erases the first item with the id, if any, then rewrites and compiles as AddItem does.
    void RemoveItem(const FMLibrary::Guid& id, ZLTimeline* compileTimeline);

    // 2 when the event passes, 1 when it fails but a descendant at any depth passes, else 0.
    int Matches(const ZLEvent* event) const;
    // The compiled tree written back as condition text; what saving a filter stores.
    std::string GetDescription(ZLTimeline* describeTimeline) const;

    // ---- The steps behind the operations above ----
    // The items from the text. Parentheses mean nothing to items: each token in turn is a
    // term and the token after it the next item's logic. A trailing "NOT" or connective
    // without a term after it makes no item.
    void ParseConditions();
    // The text from the items: logic (none for the first), negate, escaped scope, ": ",
    // escaped value, each followed by a blank: «  Tag: a AND NOT Color: Red ».
    void FormatConditions();
    // Compiles the text into a new tree; tokens left over are ignored.
    void CompilePredicate(ZLTimeline* compileTimeline);

private:
    ZLFilter(std::string name, ZLTimeline* timeline);

    std::string name;
    std::unique_ptr<ZLPredicate> predicate;
    std::vector<ZLFilterItem> items;
    std::string conditions;
    // Not owned: the timeline owns the filter.
    ZLTimeline* timeline;
};
