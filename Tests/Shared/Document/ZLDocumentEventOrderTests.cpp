/*
 * Checks the order of events along one axis, where an event without a position there comes after
 * those that have one, and the undo cost of a CSV import. Both tests start from a new document of
 * the shared fixture, edit it and read the outcome back from the model.
 */
#include "Shared/Document/Events/EventOperationsFixture.h"

#include <algorithm>

namespace {

using ZellTest::EventOperationsTest;

class EventOrderTest : public EventOperationsTest {};

TEST_F(EventOrderTest, EventsSortByStartWithThoseWithoutOneLast)
{
    auto document = NewDocument();
    ZLEvent* thirty = Place(*document, "30", 30 * kDay, kDay);
    ZLEvent* ten = Place(*document, "10", 10 * kDay, kDay);
    ZLEvent* twenty = Place(*document, "20", 20 * kDay, kDay);
    ZLEvent* loose = Place(*document, "none", 0, kDay);
    ZLEvent* alsoLoose = Place(*document, "none either", 0, kDay);
    for (ZLEvent* event : {loose, alsoLoose}) {
        auto group = document->OpenEventGroup();
        // Place gives every event a position, so the two loose ones have theirs taken away
        // afterwards.
        event->RemoveRangeValue(event->GetRangeValue(Axis(*document)->GetId()));
    }
    const FMLibrary::Guid axis = Axis(*document)->GetId();
    std::vector<ZLEvent*> events = {loose, thirty, alsoLoose, ten, twenty};
    std::sort(events.begin(), events.end(),
              [&](const ZLEvent* a, const ZLEvent* b) { return EventPositionLess(axis, a, b); });
    // The tail is left out: the loose two are equivalent, and std::sort may leave them either way
    // round.
    EXPECT_EQ(std::vector<ZLEvent*>(events.begin(), events.begin() + 3), (std::vector<ZLEvent*>{ten, twenty, thirty}));
    EXPECT_FALSE(EventPositionLess(axis, loose, alsoLoose));
    EXPECT_FALSE(EventPositionLess(axis, alsoLoose, loose));
    EXPECT_FALSE(EventPositionLess(axis, loose, ten));
    EXPECT_TRUE(EventPositionLess(axis, ten, loose));
}

TEST_F(EventOrderTest, ParsedRowsImportAsOneUndoStep)
{
    auto document = NewDocument();
    const int undoBefore = UndoCount(*document);
    // The first row is the header; the other two become events.
    document->ImportCsvRows({{"Title", "Date Range - Start"}, {"A", "1 May 2000"}, {"B", "2 May 2000"}},
                            {"Title", "Date Range - Start"});
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    document->Undo();
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
}

}
