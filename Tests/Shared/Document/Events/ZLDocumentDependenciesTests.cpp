/*
 * Checks how a document ties events together, where one event is placed from the start or end of
 * another plus an offset. The tests place events at known days, call the document with event and
 * axis ids as text, and then read back the dependencies, the new starts, the undo count and the
 * notices. The common thread is that an edit happens completely in one undo step or, when it would
 * close a loop, not at all. The last tests cover the commands that work on the whole selection.
 */
#include "EventOperationsFixture.h"

namespace {

using FMLibrary::Guid;
using ZellTest::EventOperationsTest;
using ZellTest::RecordingDocument;

class DocumentDependenciesTest : public EventOperationsTest {
protected:
    void SetUp() override
    {
        EventOperationsTest::SetUp();
        document = NewDocument();
        // Kept as text because the document's calls take it so; the helpers below turn it back
        // into a Guid.
        axisId = Axis(*document)->GetId().ToString();
    }

    // The events that the event follows on the axis, and whether each is tied to its end.
    std::vector<std::pair<const ZLEvent*, bool>> Predecessors(const ZLEvent* event) const
    {
        std::vector<std::pair<const ZLEvent*, bool>> found;
        // Pairs keep the order the event reports, so comparing with a whole list checks count,
        // events and ties at once.
        for (const ZLEventDependency* dependency : event->GetPredecessorDependencies(Guid(axisId))) {
            found.emplace_back(dependency->GetPredecessor(), dependency->GetAddToEnd());
        }
        return found;
    }

    std::string OffsetOf(const ZLEvent* event) const
    {
        const auto dependencies = event->GetPredecessorDependencies(Guid(axisId));
        // Reads the first dependency alone. "none" differs from a zero offset, which is printed as
        // "0 seconds".
        return dependencies.empty() ? "none" : Axis(*document)->FormatSpan(dependencies.front()->GetOffset());
    }

    std::unique_ptr<RecordingDocument> document;
    std::string axisId;
};

// Several events are tied in one call; one unsuitable member is enough to leave the others untied
// as well.
TEST_F(DocumentDependenciesTest, AListIsTiedWholeOrNotAtAll)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 10 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 20 * kDay, kDay);
    const int undoBefore = UndoCount(*document);

    // The predecessor itself in the list: none of the three is tied.
    document->AddPredecessor(Ids({a, b, c}), Id(b), "1 day", false, axisId);
    for (const ZLEvent* event : {a, b, c}) {
        EXPECT_TRUE(Predecessors(event).empty()) << event->GetTitle();
    }
    EXPECT_EQ(UndoCount(*document), undoBefore);

    // The page's to-start flag is add-to-end negated.
    document->AddPredecessor(Ids({b, c}), Id(a), "1 day", true, axisId);
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{a, false}}));
    EXPECT_EQ(Start(*document, b), kDay) << "placed from the predecessor's start plus the offset";
    EXPECT_EQ(Start(*document, c), kDay);
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);

    // A successor that would close the loop back to a: refused for the whole list.
    const ZLEvent* d = Place(*document, "D", 40 * kDay, kDay);
    // The listed events become predecessors of a. Since b already follows a, b is refused and
    // takes d with it; the next call shows that d alone is accepted.
    document->AddSuccessor(Ids({d, b}), Id(a), "", false, axisId);
    EXPECT_TRUE(Predecessors(a).empty());
    document->AddSuccessor(Ids({d}), Id(a), "", false, axisId);
    EXPECT_EQ(Predecessors(a), (std::vector<std::pair<const ZLEvent*, bool>>{{d, true}}));
}

// The pair is first made from the side of a and then set again from the side of b, which updates
// the one dependency instead of adding a second.
TEST_F(DocumentDependenciesTest, AnExistingPairTakesTheNewOffsetAndTie)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 10 * kDay, kDay);
    document->AddSuccessor(Id(a), Id(b), "", false, axisId);
    EXPECT_EQ(Start(*document, b), kDay);
    document->AddPredecessor(Id(b), Id(a), "2 days", false, axisId);
    ASSERT_EQ(Predecessors(b).size(), 1u);
    // The end of a at day 1 plus the new offset of 2 days gives day 3.
    EXPECT_EQ(Start(*document, b), 3 * kDay);
}

TEST_F(DocumentDependenciesTest, AnEmptyListStillSendsAnUpdateAndRemovalsDoToo)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 10 * kDay, kDay);
    document->AddPredecessor("", Id(a), "", false, axisId);
    EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1);

    document->AddPredecessor(Id(b), Id(a), "", false, axisId);
    // Clears the notices of the addition, so the count below belongs to the removal.
    document->TakeNotices();
    document->RemovePredecessor(Id(b), Id(a), axisId);
    EXPECT_TRUE(Predecessors(b).empty());
    EXPECT_EQ(CountOf(document->TakeNotices(), "UpdateWebKitJsonData"), 1);

    document->AddSuccessor(Id(a), Id(b), "", false, axisId);
    // The dependency can be removed from the predecessor's side too, with the arguments in the
    // opposite order.
    document->RemoveSuccessor(Id(a), Id(b), axisId);
    EXPECT_TRUE(Predecessors(b).empty());
}

// Starts from the chain a -> b -> c. An edit replaces one end of a dependency, so a refusal must
// not leave the old one already removed.
TEST_F(DocumentDependenciesTest, ARefusedEditKeepsTheOldDependency)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 10 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 20 * kDay, kDay);
    document->AddPredecessor(Id(b), Id(a), "", false, axisId);
    document->AddPredecessor(Id(c), Id(b), "", false, axisId);
    const int undoBefore = UndoCount(*document);

    // b after c would close b -> c -> b.
    document->EditPredecessor(Id(b), Id(a), Id(c), "", false, axisId);
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{a, true}}));
    EXPECT_EQ(UndoCount(*document), undoBefore);
    // Making a follow c would close a -> b -> c -> a.
    document->EditSuccessor(Id(c), Id(b), Id(a), "", false, axisId);
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{a, true}}));

    // Accepted: one undo step for the removal and the addition together.
    const ZLEvent* d = Place(*document, "D", 30 * kDay, kDay);
    const int undoAccepted = UndoCount(*document);
    document->EditPredecessor(Id(b), Id(a), Id(d), "1 day", true, axisId);
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{d, false}}));
    // Tied to the start of d at day 30 plus 1 day; a tie to its end would give day 32.
    EXPECT_EQ(Start(*document, b), 31 * kDay);
    EXPECT_EQ(UndoCount(*document), undoAccepted + 1);
    // Possible now because b follows d and no longer a, so letting a follow b closes no loop.
    document->EditSuccessor(Id(b), Id(c), Id(a), "", false, axisId);
    EXPECT_TRUE(Predecessors(c).empty());
    EXPECT_EQ(Predecessors(a), (std::vector<std::pair<const ZLEvent*, bool>>{{b, true}}));

    // One undo for each of the two accepted edits leads back to the chain a -> b -> c.
    document->Undo();
    document->Undo();
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{a, true}}));
    EXPECT_EQ(Predecessors(c), (std::vector<std::pair<const ZLEvent*, bool>>{{b, true}}));
    EXPECT_EQ(Start(*document, b), kDay);
}

TEST_F(DocumentDependenciesTest, ConsecutiveEventsFollowEachOtherInStartOrder)
{
    ZLEvent* first = Place(*document, "First", 0, 2 * kDay);
    ZLEvent* second = Place(*document, "Second", 10 * kDay, 3 * kDay);
    ZLEvent* third = Place(*document, "Third", 20 * kDay, kDay);
    // Selected out of order, so the result shows that the starts decide and not the selection.
    Select(*document, {third, first, second});
    const int undoBefore = UndoCount(*document);

    document->MakeSelectedEventsConsecutive();
    EXPECT_EQ(Start(*document, first), 0);
    EXPECT_EQ(Start(*document, second), 2 * kDay);
    // The first lasts 2 days and the second 3, so the third begins at day 2 + 3 = 5.
    EXPECT_EQ(Start(*document, third), 5 * kDay);
    EXPECT_EQ(End(*document, third), 6 * kDay) << "durations stay";
    EXPECT_TRUE(Predecessors(second).empty()) << "no dependencies are made";
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);

    document->Undo();
    EXPECT_EQ(Start(*document, third), 20 * kDay);
}

TEST_F(DocumentDependenciesTest, ConsecutiveChangesNothingForOneEventOrOneThatFollowsAnother)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 10 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 20 * kDay, kDay);
    Select(*document, {b});
    const int undoBefore = UndoCount(*document);
    document->MakeSelectedEventsConsecutive();
    EXPECT_EQ(UndoCount(*document), undoBefore);

    document->AddPredecessor(Id(c), Id(a), "5 days", false, axisId);
    Select(*document, {a, b, c});
    document->MakeSelectedEventsConsecutive();
    EXPECT_EQ(Start(*document, b), 10 * kDay);
    // Where the dependency had put it: the end of a at day 1 plus 5 days. Neither c nor the free b
    // is moved.
    EXPECT_EQ(Start(*document, c), 6 * kDay);
}

// The offsets are taken from the present gaps: a ends at day 1 and b starts at day 2, giving 1
// day, while b ends at day 3 just where c starts, giving zero.
TEST_F(DocumentDependenciesTest, DependentEventsKeepTheirGapsAndDoNotMove)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 2 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 3 * kDay, 4 * kDay);
    Select(*document, {c, a, b});
    document->MakeSelectedEventsDependent();
    EXPECT_EQ(Predecessors(b), (std::vector<std::pair<const ZLEvent*, bool>>{{a, true}}));
    EXPECT_EQ(Predecessors(c), (std::vector<std::pair<const ZLEvent*, bool>>{{b, true}}));
    EXPECT_EQ(OffsetOf(b), "1 day");
    EXPECT_EQ(OffsetOf(c), "0 seconds");
    EXPECT_EQ(Start(*document, a), 0);
    EXPECT_EQ(Start(*document, b), 2 * kDay);
    EXPECT_EQ(Start(*document, c), 3 * kDay);
}

TEST_F(DocumentDependenciesTest, DependentOnAnIntegerAxisTakesAOneUnitOffset)
{
    auto integers = IntegerDocument();
    const ZLEvent* a = Place(*integers, "A", 0, 5);
    const ZLEvent* b = Place(*integers, "B", 6, 5);
    Select(*integers, {b, a});
    integers->MakeSelectedEventsDependent();
    const auto dependencies = b->GetPredecessorDependencies(Axis(*integers));
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_TRUE(dependencies.front()->GetAddToEnd());
    // A starts at 0 with a length of 5 and B starts at 6, so the gap is 6 - 5 = 1 and B stays in
    // place.
    EXPECT_EQ(Axis(*integers)->FormatSpan(dependencies.front()->GetOffset()), "1");
    EXPECT_EQ(Start(*integers, b), 6);
}

TEST_F(DocumentDependenciesTest, DependentChangesNothingWithChildrenOrALoop)
{
    ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 2 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 4 * kDay, kDay);
    // c before a already: chaining a -> b -> c would close the loop at b -> c.
    document->AddSuccessor(Id(c), Id(a), "", true, axisId);
    Select(*document, {a, b, c});
    int undoBefore = UndoCount(*document);
    document->MakeSelectedEventsDependent();
    EXPECT_EQ(UndoCount(*document), undoBefore);
    // No part of the chain is left behind when the whole is given up.
    EXPECT_TRUE(Predecessors(b).empty());

    const ZLEvent* child = Place(*document, "Child", 10 * kDay, kDay);
    const ZLEvent* parent = Place(*document, "Parent", 10 * kDay, kDay);
    // Gives the parent a child, which alone rules out the command for this selection.
    document->SetEventsParent(Id(child), Id(parent), false);
    Select(*document, {b, parent});
    // Counted afresh, since placing and parenting the new events came after the first count.
    undoBefore = UndoCount(*document);
    document->MakeSelectedEventsDependent();
    EXPECT_EQ(UndoCount(*document), undoBefore);
}

TEST_F(DocumentDependenciesTest, RemovingTheSelectionsDependenciesKeepsTheirSuccessors)
{
    const ZLEvent* a = Place(*document, "A", 0, kDay);
    const ZLEvent* b = Place(*document, "B", 2 * kDay, kDay);
    const ZLEvent* c = Place(*document, "C", 4 * kDay, kDay);
    // The offsets agree with the places: 1 + 1 = 2 for b and 3 + 1 = 4 for c, so adding the
    // dependencies moves nothing.
    document->AddPredecessor(Id(b), Id(a), "1 day", false, axisId);
    document->AddPredecessor(Id(c), Id(b), "1 day", false, axisId);
    Select(*document, {a, b});
    document->RemoveSelectedEventsDependencies();
    EXPECT_TRUE(Predecessors(b).empty());
    // c is not selected, so what it follows is kept even though its predecessor b is selected.
    EXPECT_EQ(Predecessors(c), (std::vector<std::pair<const ZLEvent*, bool>>{{b, true}}));
    EXPECT_EQ(Start(*document, b), 2 * kDay) << "left where it was";
}

}
