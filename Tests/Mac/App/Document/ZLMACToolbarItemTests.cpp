/*
 * Checks how a toolbar item shares its action, target and tool tip with its view, how it is
 * enabled or disabled, and what it reports as minimum size and description. Validation starts at
 * Toolbar::validateVisibleItems(): the delegate is asked first if there is one, otherwise the item
 * looks for something that would take its action. Validator plays delegate, target and first
 * responder in turn, with answers the tests can change between two passes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "App/Document/ZLMACToolbarItem.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/Responder.h"
#include "Platform/Shell/Toolbar.h"
#include "Platform/Shell/Window.h"

namespace {

using Kind = ToolbarItemView::Kind;

// A toolbar's delegate or an item's target that handles one action and answers the
// validations it was told to.
class Validator : public Responder {
public:
    // With no action named, the object responds to no real selector, which suits tests that only
    // need its address or its answers.
    explicit Validator(std::string handled = std::string())
        : handled(std::move(handled))
    {
    }
    bool respondsToSelector(const std::string& action) const override { return action == handled; }
    // An empty optional means "no opinion", which passes the question on to the general validation
    // below.
    std::optional<bool> validateToolbarItem(ToolbarItem&) override { return toolbarAnswer; }
    std::optional<bool> validateUserInterfaceItem(ValidatedUserInterfaceItem& item) override
    {
        // Notes the action before answering, so a test can tell whether this second question was
        // reached at all.
        asked.push_back(item.itemAction());
        return generalAnswer;
    }

    std::string handled;
    std::optional<bool> toolbarAnswer;
    std::optional<bool> generalAnswer;
    std::vector<std::string> asked;
};

// The kind of view decides whether the item hands its action and target on, so tests choose it
// here.
std::shared_ptr<ZLMACToolbarItem> ItemWithView(Kind kind)
{
    auto item = std::make_shared<ZLMACToolbarItem>("Item");
    item->setView(std::make_shared<ToolbarItemView>(kind));
    return item;
}

TEST(ZLMACToolbarItemTest, AControlTakesTheItemsActionTargetAndToolTipAndAPlainViewDropsThem)
{
    Validator target;
    auto control = ItemWithView(Kind::Control);
    control->setAction("find:");
    control->setTarget(&target);
    control->setToolTip("Search");
    EXPECT_EQ(control->view()->action, "find:");
    EXPECT_EQ(control->view()->target, &target);
    EXPECT_EQ(control->view()->toolTip, "Search");
    // Changed on the view alone: the item's getters must show it, so the view holds the value and
    // the item keeps no copy that could go stale.
    control->view()->action = "findNext:";
    EXPECT_EQ(control->action(), "findNext:");
    EXPECT_EQ(control->itemAction(), "findNext:");

    auto plain = ItemWithView(Kind::Plain);
    plain->setAction("find:");
    plain->setTarget(&target);
    plain->setToolTip("Search");
    // With a plain view, action and target are lost on the item as well as on the view. Only the
    // tool tip stays readable from the item.
    EXPECT_EQ(plain->action(), "");
    EXPECT_EQ(plain->target(), nullptr);
    EXPECT_EQ(plain->view()->action, "");
    EXPECT_EQ(plain->toolTip(), "Search");

    // Without a view the item keeps all three values itself.
    ZLMACToolbarItem bare("Bare");
    bare.setAction("addEventClick:");
    bare.setTarget(&target);
    bare.setToolTip("Add an event");
    EXPECT_EQ(bare.action(), "addEventClick:");
    EXPECT_EQ(bare.target(), &target);
    EXPECT_EQ(bare.toolTip(), "Add an event");
}

TEST(ZLMACToolbarItemTest, TheToolbarsDelegateDecidesByItsToolbarValidationThenItsGeneralOne)
{
    Toolbar toolbar("Test");
    Validator delegate;
    toolbar.setDelegate(&delegate);
    auto item = ItemWithView(Kind::Control);
    item->setAction("zoomIn:");
    toolbar.addItem(item);

    struct Case {
        std::optional<bool> toolbarAnswer, generalAnswer;
        bool enabled;
        bool askedGeneral;
    };
    // The first two cases show the toolbar answer winning over an opposite general one, which is
    // not even asked. In the last, neither has an opinion and the item ends up enabled.
    for (const Case& c : {Case{false, true, false, false}, Case{true, false, true, false},
                          Case{std::nullopt, false, false, true}, Case{std::nullopt, true, true, true},
                          Case{std::nullopt, std::nullopt, true, true}}) {
        delegate.toolbarAnswer = c.toolbarAnswer;
        delegate.generalAnswer = c.generalAnswer;
        delegate.asked.clear();
        // Starts from the opposite of the expected state, so a validation that does nothing cannot
        // pass.
        item->setEnabled(!c.enabled);
        toolbar.validateVisibleItems();
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(delegate.asked, c.askedGeneral ? std::vector<std::string>{"zoomIn:"} : std::vector<std::string>{});
    }

    // A hidden toolbar validates nothing.
    toolbar.setVisible(false);
    item->setEnabled(true);
    // This answer would disable the item if it were asked, so staying enabled shows that the pass
    // was skipped.
    delegate.toolbarAnswer = false;
    toolbar.validateVisibleItems();
    EXPECT_TRUE(item->isEnabled());
}

TEST(ZLMACToolbarItemTest, WithoutADelegateAnItemIsEnabledByWhatWouldTakeItsAction)
{
    Toolbar toolbar("Test");
    Validator target("deleteClick:");
    Window window;
    Validator firstResponder("find:");

    // Three ways to find a taker: an explicit target, the responders of the window that holds the
    // view, and neither. The last has the same action as the second but no window to search, so it
    // stays disabled.
    auto targeted = std::make_shared<ZLMACToolbarItem>("Delete");
    targeted->setAction("deleteClick:");
    targeted->setTarget(&target);
    auto chained = ItemWithView(Kind::Control);
    chained->setAction("find:");
    // Set by hand; it is the item's only way to the window's first responder.
    chained->view()->window = &window;
    auto unreachable = std::make_shared<ZLMACToolbarItem>("Nowhere");
    unreachable->setAction("find:");
    for (const auto& item : {targeted, chained, unreachable})
        toolbar.addItem(item);

    toolbar.validateVisibleItems();
    EXPECT_TRUE(targeted->isEnabled());
    // The window itself takes its keys until something else does.
    EXPECT_FALSE(chained->isEnabled());
    EXPECT_FALSE(unreachable->isEnabled());
    window.makeFirstResponder(&firstResponder);
    // The target no longer responds to "deleteClick:", so a second pass must disable an item it
    // had enabled: the result is worked out anew each time.
    target.handled.clear();
    toolbar.validateVisibleItems();
    EXPECT_FALSE(targeted->isEnabled());
    EXPECT_TRUE(chained->isEnabled());
}

TEST(ZLMACToolbarItemTest, FlatToolbarsGiveSegmentedControlsTwiceTheWidth)
{
    struct Case {
        double toolkit;
        Kind kind;
        bool hasView;
        PlatformSize size;
    };
    const PlatformSize standard{30, 20};
    // The switch lies at 1504: from there on the item's own minimum gives way to 42 by 27, doubled
    // to 84 for a segmented control. At 1503.9 the size that was set, 30 by 20, still stands even
    // for a segmented control.
    for (const Case& c : {Case{1504.0, Kind::SegmentedControl, true, {84, 27}}, Case{1504.7, Kind::Control, true, {42, 27}},
                          Case{2487.0, Kind::Plain, false, {42, 27}}, Case{1503.9, Kind::SegmentedControl, true, standard}}) {
        ZLMACToolbarItem item("Item", c.toolkit);
        item.setMinSize(standard);
        if (c.hasView)
            item.setView(std::make_shared<ToolbarItemView>(c.kind));
        EXPECT_EQ(item.minSize(), c.size) << c.toolkit;
    }
}

TEST(ZLMACToolbarItemTest, TheDescriptionNamesTargetActionLabelViewAndMenuForm)
{
    Validator target;
    ZLMACToolbarItem item("Lane");
    item.setLabel("Lanes");
    // Matched by pattern because the address differs from run to run. Unset parts read "(null)",
    // and the text shows the label "Lanes", not the identifier "Lane".
    EXPECT_TRUE(std::regex_match(item.description(),
                                 std::regex(R"(<ZLMACToolbarItem: 0x[0-9a-f]+> \[target: \(null\), action: \(null\), )"
                                            R"(label: Lanes, view: \(null\), menuFormRepresentation: \(null\)\])")))
        << item.description();

    item.setAction("laneToolbarItemClick:");
    item.setTarget(&target);
    item.setMenuFormRepresentation(std::make_shared<MenuItem>("Lanes", "laneToolbarItemClick:"));
    // The target appears under its full C++ type name, unnamed namespace included, so renaming or
    // moving Validator changes the expected text.
    EXPECT_TRUE(std::regex_match(item.description(),
                                 std::regex(R"(<ZLMACToolbarItem: 0x[0-9a-f]+> \[target: <\(anonymous namespace\)::Validator: 0x[0-9a-f]+>, )"
                                            R"(action: laneToolbarItemClick:, label: Lanes, view: \(null\), )"
                                            R"(menuFormRepresentation: <MenuItem: 0x[0-9a-f]+>\])")))
        << item.description();
}

}
