/*
 * Checks how an observed object keeps its observers: by key, with one notice per matching change
 * and one farewell per key when the object is destroyed. The recorders store what they hear, and
 * an optional hook lets a test add, remove or delete observers in the middle of a notice. Those
 * tests pin down the hard rule: a notice goes to the observers registered when it began, except
 * those destroyed since. The order of declarations matters throughout, because an observer that
 * dies before the object has to be removed first.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Library/FMObservable.h"

using FMLibrary::FMObservable;
using FMLibrary::FMObserver;

namespace {

// A base before the observable one, so that the observed T* differs from the base's address.
struct Padding {
    virtual ~Padding() = default;
    // Gives the base a size of its own, so the observable part lies at an offset and a wrong cast
    // would show as a different address.
    double padding = 0;
};

struct Record : Padding, FMObservable<Record, int> {
    std::string title = "a title long enough to live on the heap, so a late read is caught";
};

struct Recorder final : FMObserver<Record, int> {
    std::vector<std::pair<Record*, int>> changes;
    std::vector<Record*> destroyed;
    // Left empty by default; a test sets it to alter the registrations while a notice is under
    // way.
    std::function<void(Record*, int)> onChange;

    void ObservableChanged(Record* object, int key) override
    {
        // Stored before the hook runs, so the entry is there whatever the hook does to the
        // observers.
        changes.emplace_back(object, key);
        if (onChange) {
            onChange(object, key);
        }
    }
    // Only the address is kept; the object is being destroyed and must not be read.
    void ObservableDestroyed(Record* object) override { destroyed.push_back(object); }
};

struct TextStore : FMObservable<TextStore, std::string> {};

struct TextRecorder : FMObserver<TextStore, std::string> {
    std::vector<std::string> keys;
    void ObservableChanged(TextStore*, std::string key) override { keys.push_back(key); }
    void ObservableDestroyed(TextStore*) override {}
};

}

TEST(FMObservable, NoticeReachesOnlyTheKeysRegistered)
{
    // Declared outside the block so that it outlives the record and can still hear the farewells.
    Recorder recorder;
    {
        Record record;
        record.AddObserver(&recorder, 1);
        record.AddObserver(&recorder, 3);
        record.NotifyObservers(0);
        record.NotifyObservers(1);
        record.NotifyObservers(2);
        record.NotifyObservers(3);
        ASSERT_EQ(recorder.changes.size(), 2u);
        EXPECT_EQ(recorder.changes[0], std::make_pair(&record, 1));
        EXPECT_EQ(recorder.changes[1], std::make_pair(&record, 3));
        EXPECT_TRUE(recorder.destroyed.empty());
    }
    // One farewell per key, carrying the full object's address.
    ASSERT_EQ(recorder.destroyed.size(), 2u);
    // The record is gone by now, so its address is taken from the first notice.
    EXPECT_EQ(recorder.destroyed[0], recorder.changes[0].first);
    EXPECT_EQ(recorder.destroyed[1], recorder.changes[0].first);
}

TEST(FMObservable, RegisteringTwiceCountsOnceAndOneRemovalEndsIt)
{
    Recorder recorder;
    Record record;
    record.AddObserver(&recorder, 5);
    // An observer and key form one registration, not a count; otherwise the notice would arrive
    // twice and a single removal would not end it.
    record.AddObserver(&recorder, 5);
    record.NotifyObservers(5);
    EXPECT_EQ(recorder.changes.size(), 1u);

    record.RemoveObserverForKey(&recorder, 5);
    record.NotifyObservers(5);
    EXPECT_EQ(recorder.changes.size(), 1u);
}

TEST(FMObservable, RemovingWhatIsNotThereChangesNothing)
{
    Recorder registered;
    Recorder stranger;
    Record record;
    record.AddObserver(&registered, 1);
    // Observer and key must both match: a wrong key, an unknown observer and a removal of all keys
    // of an unknown observer each leave the one registration alone.
    record.RemoveObserverForKey(&registered, 2);
    record.RemoveObserverForKey(&stranger, 1);
    record.RemoveObserver(&stranger);
    record.NotifyObservers(1);
    EXPECT_EQ(registered.changes.size(), 1u);
    EXPECT_TRUE(stranger.changes.empty());
}

TEST(FMObservable, RemoveObserverLeavesEveryKeyAndHearsNoFarewell)
{
    Recorder recorder;
    Recorder other;
    {
        Record record;
        record.AddObserver(&recorder, 1);
        record.AddObserver(&recorder, 2);
        record.AddObserver(&other, 2);
        // One call drops both keys. The other observer shares key 2 and must keep its place.
        record.RemoveObserver(&recorder);
        record.NotifyObservers(1);
        record.NotifyObservers(2);
    }
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_TRUE(recorder.destroyed.empty());
    EXPECT_EQ(other.changes.size(), 1u);
    EXPECT_EQ(other.destroyed.size(), 1u);
}

TEST(FMObservable, ObserverRemovedDuringANoticeStillHearsThatNoticeOnly)
{
    Recorder first;
    Recorder second;
    // Declared after the observers and therefore destroyed before them, so its farewells reach
    // live objects.
    Record record;
    // Whether or not second already ran, the snapshot reaches it for this notice.
    first.onChange = [&](Record*, int key) { record.RemoveObserverForKey(&second, key); };
    record.AddObserver(&first, 1);
    record.AddObserver(&second, 1);

    record.NotifyObservers(1);
    EXPECT_EQ(first.changes.size(), 1u);
    EXPECT_EQ(second.changes.size(), 1u);

    record.NotifyObservers(1);
    EXPECT_EQ(first.changes.size(), 2u);
    EXPECT_EQ(second.changes.size(), 1u);
}

TEST(FMObservable, ObserverAddedDuringANoticeHearsTheNextOne)
{
    Recorder adder;
    Recorder late;
    Record record;
    adder.onChange = [&](Record*, int key) { record.AddObserver(&late, key); };
    record.AddObserver(&adder, 1);

    record.NotifyObservers(1);
    EXPECT_TRUE(late.changes.empty());
    // The hook adds the late observer a second time here, but a repeated registration counts once,
    // so it hears this notice a single time.
    record.NotifyObservers(1);
    EXPECT_EQ(late.changes.size(), 1u);
}

TEST(FMObservable, ObserverDestroyedDuringANoticeIsNeverCalled)
{
    Record record;
    // Held by plain pointers because each may be deleted by the other's hook.
    auto* first = new Recorder;
    auto* second = new Recorder;
    int calls = 0;
    // Whichever runs first deletes the other, which leaves the record as a careful observer does.
    first->onChange = [&](Record*, int) {
        ++calls;
        // Leaving the record is not enough to be skipped, since a removed observer still hears the
        // current notice; it is the deletion that must keep the second call from happening.
        // Setting the pointer to null tells the cleanup below who is left.
        record.RemoveObserver(second);
        delete second;
        second = nullptr;
    };
    second->onChange = [&](Record*, int) {
        ++calls;
        record.RemoveObserver(first);
        delete first;
        first = nullptr;
    };
    record.AddObserver(first, 1);
    record.AddObserver(second, 1);

    record.NotifyObservers(1);
    EXPECT_EQ(calls, 1);
    // One of the two pointers is null here, and deleting null does nothing.
    for (Recorder* survivor : {first, second}) {
        record.RemoveObserver(survivor);
        delete survivor;
    }
}

TEST(FMObservable, ObserverDestroyedDuringFarewellsHearsNoLaterOne)
{
    // Created with new so that the test decides when the farewells go out.
    auto* record = new Record;
    struct Killer final : FMObserver<Record, int> {
        // Points at a shared slot rather than at the other observer, so that once one is deleted,
        // everyone who looks at the slot sees null.
        FMObserver<Record, int>** victim = nullptr;
        int farewells = 0;
        void ObservableChanged(Record*, int) override {}
        void ObservableDestroyed(Record*) override
        {
            ++farewells;
            delete static_cast<Killer*>(*victim);
            *victim = nullptr;
        }
    };
    Killer* first = new Killer;
    Killer* second = new Killer;
    FMObserver<Record, int>* firstSlot = first;
    FMObserver<Record, int>* secondSlot = second;
    // Each one targets the other's slot, so the outcome is the same whichever is called first.
    first->victim = &secondSlot;
    second->victim = &firstSlot;
    for (int key : {1, 2}) {
        record->AddObserver(first, key);
        record->AddObserver(second, key);
    }
    // The survivor deletes the other at its first farewell; the dead one is skipped for both keys.
    delete record;
    Killer* survivor = static_cast<Killer*>(firstSlot ? firstSlot : secondSlot);
    ASSERT_NE(survivor, nullptr);
    // One farewell for each of the two keys; at the second the slot is already null and the delete
    // does nothing.
    EXPECT_EQ(survivor->farewells, 2);
    survivor->victim = &firstSlot;
    firstSlot = nullptr;
    delete survivor;
}

TEST(FMObservable, TextKeysAreCaseSensitiveAndPassedThrough)
{
    TextStore store;
    TextRecorder recorder;
    store.AddObserver(&recorder, "DefaultSkin");
    store.NotifyObservers("defaultskin");
    store.NotifyObservers("DefaultSkin");
    ASSERT_EQ(recorder.keys.size(), 1u);
    EXPECT_EQ(recorder.keys[0], "DefaultSkin");
    // The recorder was declared after the store and is destroyed before it, so it has to leave
    // first.
    store.RemoveObserver(&recorder);
}

TEST(FMObservable, OneObserverWatchesTwoKindsOfObject)
{
    // The two bases differ in object and key type, so the overloads stay apart and each
    // registration finds its own base.
    struct Both : FMObserver<Record, int>, FMObserver<TextStore, std::string> {
        int records = 0;
        int stores = 0;
        void ObservableChanged(Record*, int) override { ++records; }
        void ObservableDestroyed(Record*) override {}
        void ObservableChanged(TextStore*, std::string) override { ++stores; }
        void ObservableDestroyed(TextStore*) override {}
    };
    Both both;
    Record record;
    TextStore store;
    record.AddObserver(&both, 0);
    store.AddObserver(&both, "k");
    record.NotifyObservers(0);
    store.NotifyObservers("k");
    store.NotifyObservers("k");
    EXPECT_EQ(both.records, 1);
    EXPECT_EQ(both.stores, 2);
    record.RemoveObserver(&both);
    store.RemoveObserver(&both);
}

TEST(FMObservable, ManyObserversOfOneKeyAllHearIt)
{
    Record record;
    // Sized once and never grown, so the registered addresses stay valid.
    std::vector<Recorder> recorders(20);
    for (auto& recorder : recorders) {
        record.AddObserver(&recorder, 7);
    }
    record.NotifyObservers(7);
    for (auto& recorder : recorders) {
        EXPECT_EQ(recorder.changes.size(), 1u);
        // The recorders are destroyed before the record, which would otherwise say farewell to
        // dead objects.
        record.RemoveObserver(&recorder);
    }
}
