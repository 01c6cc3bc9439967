// Values rolled up from children, fading, and stored values converted to a property's new kind.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// Checks how an event gets values it was not given directly: rolled up from its children, turned
// into the faded flag, or converted after a property changes kind. Each test adds properties to
// the timeline's template first, then events, then values, because a value is made from its
// property. Setting a child's value already updates its ancestors, so only some tests call
// RecalculateValue themselves. The kind numbers serve both as a property's type and as the old
// kind passed to ConvertValueForPropertyType.
enum Kind { Number = 0, Decimal = 1, Percentage = 2, Currency = 3, Boolean = 4, Text = 7, List = 8 };

ZLPropertyType TypeOf(int kind)
{
    return ZLPropertyType{kind, "kind" + std::to_string(kind), ""};
}

// Each property gets a fresh Guid, so many of them can share one template although they are all
// named "P". Values are looked up by that Guid.
std::unique_ptr<ZLProperty> MakeProperty(int kind, const std::string& mode = "", bool calculated = false,
                                         bool fading = false)
{
    return ZLProperty_Auto::Create(false, calculated, fading, 0, Guid::NewGuid(), "P", TypeOf(kind), mode, "", {});
}

struct CalculatedValues : ::testing::Test {
    EventTimeline t;

    // The raw pointer is taken before the move, because the template owns the property afterwards
    // and the unique_ptr here is empty.
    ZLProperty* Add(std::unique_ptr<ZLProperty> property)
    {
        ZLProperty* raw = property.get();
        t.timeline->GetMetaTemplate()->AddProperty(std::move(property));
        return raw;
    }

    // Also used to overwrite: setting a second value for the same property takes the place of the
    // first.
    void Set(ZLEvent* event, ZLProperty* property, const FMData& value)
    {
        event->AddValue(ZLValue_Auto::Create(property, value));
    }

    std::string ValueText(const ZLEvent* event, const ZLProperty* property)
    {
        const ZLValue* value = event->GetValue(property->GetId());
        return value ? value->GetValue().GetString() : "<none>";
    }
};

}

TEST_F(CalculatedValues, EveryModeOverChildValues)
{
    struct Case {
        const char* mode;
        int kind;
        std::vector<const char*> values;  // one per child, nullptr for none
        const char* result;
    };
    // A child without a value counts as zero in "avg": (2 + 3 + 0) / 3 = 1.666667. For a Number
    // the average is rounded, 1.5 to 2, while a maximum of 7.5 becomes 7. "all" treats a missing
    // value as false, but when no child has a value "all", "any", "min" and "max" store an empty
    // string. Mode names are case-sensitive, so "Sum" ends like the unknown "median".
    const std::vector<Case> cases = {
        {"sum", Decimal, {"1.5", "2.7"}, "4.200000"},
        {"sum", Number, {"1.5", "2.7"}, "4"},
        {"sum", Number, {nullptr, nullptr}, "0"},
        {"avg", Decimal, {"2", "3", nullptr}, "1.666667"},
        {"avg", Number, {"2", "3", nullptr}, "2"},
        {"avg", Number, {"1", "2"}, "2"},
        {"avg", Decimal, {nullptr}, "0.000000"},
        {"max", Decimal, {"1", "7.5", "3"}, "7.500000"},
        {"max", Number, {"1", "7.5", nullptr}, "7"},
        {"min", Decimal, {"4", "-2", nullptr}, "-2.000000"},
        {"max", Decimal, {nullptr, nullptr}, ""},
        {"min", Decimal, {nullptr}, ""},
        {"all", Boolean, {"1", nullptr}, "0"},
        {"all", Boolean, {"1", "1"}, "1"},
        {"all", Boolean, {nullptr}, ""},
        {"any", Boolean, {"1", nullptr}, "1"},
        {"any", Boolean, {"0", "0"}, "0"},
        {"any", Boolean, {nullptr}, ""},
        {"weightedPercentage", Percentage, {nullptr}, ""},
        {"Sum", Decimal, {"1", "2"}, ""},
        {"median", Decimal, {"1", "2"}, ""},
        {"", Decimal, {"1", "2"}, ""},
    };
    for (const Case& c : cases) {
        // A new property for each case keeps the cases apart, although their events pile up on the
        // same timeline.
        ZLProperty* property = Add(MakeProperty(c.kind, c.mode, true));
        ZLEvent* parent = t.AddEvent("Parent", 0, 1);
        for (const char* value : c.values) {
            ZLEvent* child = t.AddEvent("Child", 0, 1, parent);
            if (value)
                Set(child, property, FMData(value));
        }
        // Needed for the rows whose children all lack a value: Set never runs there, so no child
        // change would start the roll-up.
        parent->RecalculateValue(property);
        EXPECT_EQ(ValueText(parent, property), c.result) << c.mode << " kind " << c.kind;
    }
}

TEST_F(CalculatedValues, WeightedPercentageWeighsByLength)
{
    ZLProperty* done = Add(MakeProperty(Percentage, "weightedPercentage", true));
    // Weighted on the first range property in Guid order: the integer "Pages".
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    // Length 10 at 100 and length 30 at 0 give (10 * 100 + 30 * 0) / 40 = 25.
    Set(t.AddEvent("Ten", 0, 10, parent), done, FMData(100));
    ZLEvent* thirty = t.AddEvent("Thirty", 0, 30, parent);
    Set(thirty, done, FMData(0));
    EXPECT_EQ(ValueText(parent, done), "25.000000");

    // A child with children weighs its children's total; one of zero length weighs 1.
    ZLEvent* group = t.AddEvent("Group", 0, 1, parent);
    // The inner event has no length, so the group's total would be 0 and it weighs 1 instead. The
    // parent then measures 10 + 30 + 1 = 41, and the weighted sum is 1000 + 0 + 100 = 1100.
    Set(t.AddEvent("Inner", 50, 0, group), done, FMData(100));
    Set(group, done, FMData(100));
    EXPECT_EQ(ZLEvent::GetDuration(group, t.pages), 1);
    EXPECT_EQ(ZLEvent::GetDuration(parent, t.pages), 41);
    parent->RecalculateValue(done);
    // The expected number goes through FMData so that it is formatted exactly like the stored one.
    EXPECT_EQ(ValueText(parent, done), FMData(1100.0 / 41.0).GetString());

    // Resizing a child recalculates the weighted parent.
    thirty->SetSpan(t.Pages(10), t.pages);
    // Shrinking the second child from 30 to 10 changes only the divisor, 41 to 21, because its own
    // percentage is 0.
    EXPECT_EQ(ValueText(parent, done), FMData(1100.0 / 21.0).GetString());
}

TEST_F(CalculatedValues, AChangeClimbsToTheTopAndOneUndoPutsItBack)
{
    ZLProperty* cost = Add(MakeProperty(Number, "sum", true));
    ZLEvent* top = t.AddEvent("Top", 0, 1);
    ZLEvent* middle = t.AddEvent("Middle", 0, 1, top);
    ZLEvent* leaf = t.AddEvent("Leaf", 0, 1, middle);
    ZLEvent* other = t.AddEvent("Other", 0, 1, top);
    // Step groups what the lambda changes, roll-ups included, into one undo step.
    t.Step([&] { Set(other, cost, FMData(5)); });
    EXPECT_EQ(ValueText(top, cost), "5");

    // The leaf's 3 becomes the middle event's sum, and the top then adds 3 + 5 = 8.
    t.Step([&] { Set(leaf, cost, FMData(3)); });
    EXPECT_EQ(ValueText(middle, cost), "3");
    EXPECT_EQ(ValueText(top, cost), "8");

    // One undo must take back the leaf's value and both sums. The middle event had no value before
    // the step, so it returns to none rather than to 0.
    t.manager.Undo();
    EXPECT_EQ(ValueText(leaf, cost), "<none>");
    EXPECT_EQ(ValueText(middle, cost), "<none>");
    EXPECT_EQ(ValueText(top, cost), "5");

    // Nothing for an event without children or a property that is not calculated.
    ZLProperty* plain = Add(MakeProperty(Number, "sum", false));
    top->RecalculateValue(plain);
    // The leaf has no children, so recalculating must not write a sum of 0 over its missing value.
    leaf->RecalculateValue(cost);
    EXPECT_EQ(ValueText(top, plain), "<none>");
    EXPECT_EQ(ValueText(leaf, cost), "<none>");
}

// Children joining in one batch roll up once at its end, the parent's own properties and
// the ones only its children hold alike; one undo puts the parent's values back.
TEST_F(CalculatedValues, ChildrenJoiningInOneBatchRollUpEveryPropertyTheyHold)
{
    ZLProperty* cost = Add(MakeProperty(Number, "sum", true));
    ZLProperty* done = Add(MakeProperty(Boolean, "any", true));
    ZLProperty* most = Add(MakeProperty(Decimal, "max", true));
    ZLProperty* plain = Add(MakeProperty(Number, "sum", false));
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    // With no children yet, the parent keeps this hand-set 100. The roll-up has to replace it, not
    // add to it.
    t.Step([&] { Set(parent, cost, FMData(100)); });
    std::vector<Guid> ids;
    for (int i = 1; i <= 3; ++i) {
        // The children start at the top level and get their values there, so that joining the
        // parent is what causes the roll-up.
        ZLEvent* child = t.AddEvent("Child", i, 1);
        t.Step([&] {
            Set(child, cost, FMData(i));
            Set(child, plain, FMData(i));
            // Only the second child holds this property and only the others hold the maximum, 1.5
            // and 4.5. The parent holds neither, so the batch must collect properties from all
            // joining children.
            if (i == 2)
                Set(child, done, FMData(true));
            if (i != 2)
                Set(child, most, FMData(i * 1.5));
        });
        ids.push_back(child->GetId());
    }

    t.Step([&] { t.timeline->SetEventsParent(ids, parent->GetId(), false); });
    // 1 + 2 + 3 = 6; the earlier 100 is gone.
    EXPECT_EQ(ValueText(parent, cost), "6");
    EXPECT_EQ(ValueText(parent, done), "1");
    EXPECT_EQ(ValueText(parent, most), "4.500000");
    EXPECT_EQ(ValueText(parent, plain), "<none>");

    t.manager.Undo();
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(ValueText(parent, cost), "100");
    EXPECT_EQ(ValueText(parent, done), "<none>");
    EXPECT_EQ(ValueText(parent, most), "<none>");
}

TEST_F(CalculatedValues, FadingFollowsTheFadingValue)
{
    ZLProperty* progress = Add(MakeProperty(Percentage, "", false, true));
    ZLProperty* done = Add(MakeProperty(Boolean, "", false, true));
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    // The flag needs the full 100 percent: 99.9 is not rounded up.
    Set(event, progress, FMData("99.9"));
    EXPECT_FALSE(event->IsFaded());
    Set(event, progress, FMData("100"));
    EXPECT_TRUE(event->IsFaded());
    // Without a fading property the flag is cleared, even though the event still holds 100.
    event->UpdateFading(nullptr);
    EXPECT_FALSE(event->IsFaded());

    ZLEvent* other = t.AddEvent("Other", 0, 1);
    Set(other, done, FMData(true));
    EXPECT_TRUE(other->IsFaded());
    // Losing the value leaves the flag until the timeline asks again.
    other->RemoveValue(other->GetValue(done->GetId()));
    EXPECT_TRUE(other->IsFaded());
    // The property is still a fading one, but the event has no value for it any more, so the flag
    // drops.
    other->UpdateFading(done);
    EXPECT_FALSE(other->IsFaded());

    // Other kinds never fade.
    ZLProperty* note = Add(MakeProperty(Text, "", false, true));
    Set(other, note, FMData("1"));
    EXPECT_FALSE(other->IsFaded());
}

TEST_F(CalculatedValues, AnEventStartsFadedFromItsValues)
{
    // The value is made from a raw pointer to this property, which no template owns here. Declared
    // first, it is destroyed last, after the event.
    auto done = MakeProperty(Boolean, "", false, true);
    std::vector<std::unique_ptr<ZLValue>> values;
    values.push_back(ZLValue_Auto::Create(done.get(), FMData(true)));
    // The values go in through Create and nothing updates the flag afterwards, so construction
    // itself has to work it out.
    auto event = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, Guid::NewGuid(), "E", "", nullptr, {},
                                      std::move(values), {}, {}, {}, {}, {});
    EXPECT_TRUE(event->IsFaded());
}

TEST_F(CalculatedValues, StoredValuesFollowANewKind)
{
    struct Case {
        int from;
        int to;
        FMData value;
        const char* result;  // nullptr: left unchanged
    };
    // Percentages turn true from 100 up, so 150 gives "1" and 99 gives "0". Text is matched
    // without regard to case, and words it does not know become "0". A list value that names no
    // option converts as if empty. "3.5 EUR" keeps its leading number.
    const std::vector<Case> cases = {
        {Percentage, Boolean, FMData(150), "1"},
        {Percentage, Boolean, FMData(99), "0"},
        {Number, Boolean, FMData("0.0"), "0"},
        {Text, Boolean, FMData("YES"), "1"},
        {Text, Boolean, FMData("On"), "1"},
        {Text, Boolean, FMData("sure"), "0"},
        {Boolean, Percentage, FMData(true), "100"},
        {Boolean, Number, FMData(true), "1"},
        {Boolean, Text, FMData(true), "Yes"},
        {Boolean, Text, FMData(false), "No"},
        {List, Text, FMData("some-id"), ""},
        {List, Number, FMData("some-id"), "0"},
        {List, Boolean, FMData("some-id"), "0"},
        {Number, Decimal, FMData("12"), "12.000000"},
        {Text, Currency, FMData("3.5 EUR"), "3.500000"},
        {Number, Text, FMData("12.500000"), nullptr},
        {Percentage, Text, FMData("40"), nullptr},
        {Text, List, FMData("Missing"), ""},
    };
    for (const Case& c : cases) {
        // The property already has the new kind while the value still has its old form; the old
        // kind is passed in separately.
        ZLProperty* property = Add(MakeProperty(c.to));
        ZLEvent* event = t.AddEvent("Event", 0, 1);
        Set(event, property, c.value);
        const ZLValue* before = event->GetValue(property->GetId());
        event->ConvertValueForPropertyType(property, c.from);
        if (!c.result) {
            // Comparing pointers shows that the value object itself was left in place, not
            // replaced by an equal one.
            EXPECT_EQ(event->GetValue(property->GetId()), before) << c.from << " to " << c.to;
            continue;
        }
        EXPECT_EQ(ValueText(event, property), c.result) << c.from << " to " << c.to;
    }
}

TEST_F(CalculatedValues, ConvertingToAListFindsTheOptionWithoutAddingOne)
{
    // A list value stores the option's id, not its name, so converting from text has to look the
    // name up.
    auto list = ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), "L", TypeOf(List), "", "",
                                        {{"id-red", "Red"}, {"id-blue", "Blue"}});
    ZLProperty* property = Add(std::move(list));
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    Set(event, property, FMData("Blue"));
    event->ConvertValueForPropertyType(property, Text);
    EXPECT_EQ(ValueText(event, property), "id-blue");
    Set(event, property, FMData("Green"));
    event->ConvertValueForPropertyType(property, Text);
    // "Green" names no option, so the value becomes empty and the list keeps its two options.
    EXPECT_EQ(ValueText(event, property), "");
    EXPECT_EQ(property->GetListOptions().size(), 2u);

    // The same kind, no value or no property: nothing.
    ZLProperty* bare = Add(MakeProperty(Number));
    event->ConvertValueForPropertyType(bare, Text);
    event->ConvertValueForPropertyType(nullptr, Text);
    EXPECT_EQ(ValueText(event, bare), "<none>");
}
