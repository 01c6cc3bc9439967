// The message's records written straight give the bytes of the same records built as JSON
// values and written by the library.
#include <gtest/gtest.h>

#include <string>

#include "Library/FMStringUtilities.h"
#include "View/ZLTimelineUpdates.h"

using FMLibrary::Guid;

namespace {

// Texts that go through every branch of the quoting: plain, escapes, control bytes, a zero
// byte, UTF-8 of two, three and four bytes, and bytes that are no UTF-8.
const std::string kTexts[] = {
    "plain text",
    "quote \" back \\ slash / tab\t line\n",
    std::string("zero\0byte \x01\x1f", 12),
    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
    "broken \xff\xc3 end",
    "",
};

// Builds a record with its fields marked and the text placed wherever free text can go. Each level
// adds three children, so depth 2 gives 1 + 3 + 9 = 13 records. The Guids are new on each call, so
// two calls never give equal records: a comparison has to use one result for both sides.
ZLEventUpdates MarkedEvent(const std::string& text, int depth)
{
    ZLEventUpdates event;
    // Marks the fields as changed; a writer puts out only marked ones, so values set without a
    // mark would go untested.
    event.MarkAll();
    event.id = Guid::NewGuid();
    event.displayId = "3.1";
    event.title = text;
    // Both timestamps lie outside the signed 32-bit range, one on each side of zero, so a writer
    // that narrows them would give other digits.
    event.startTimestamp = -62135596800;
    event.endTimestamp = 4102444800;
    event.precision = 5;
    // As a double this sum is 0.30000000000000004, which shows whether both writers use the same
    // number of digits.
    event.maxScale = 0.1 + 0.2;
    event.dateString = text;
    event.durationString = "2 days";
    // The keys mix upper and lower case and include the text itself. The library orders object
    // members by bytes, which puts "Zeta" before "alpha", and the straight writer has to agree.
    event.valueUpdates = {{"Cost", "12.5"}, {text, text}, {"Zeta", ""}, {"alpha", "1"}};
    event.color = "midBlue";
    event.priority = -3;
    event.filterResult = 2;
    event.faded = true;
    event.imagePath = text;
    event.fullImagePath = "/images/" + text;
    event.attachments = {{"Plan", "/a/plan.pdf"}, {text, text}};
    event.links = {{text, "https://example.org/?a=1&b=" + text}};
    event.tags = {"one", text, "two"};
    for (int i = 0; i < 4; ++i) {
        event.dependencies[Guid::NewGuid()] = i % 2 == 0;
        event.successors.push_back(Guid::NewGuid());
        event.childDeletes.insert(Guid::NewGuid());
    }
    ZLRelationshipUpdates relationship;
    relationship.entityId = Guid::NewGuid();
    relationship.entityName = text;
    relationship.role = "Participant";
    relationship.icon = "person";
    relationship.color = "red";
    relationship.age = "34";
    relationship.shortAge = "34y";
    // A float 0.3 widened to double is 0.30000001192092896, so writers that treat the width
    // differently would disagree.
    relationship.percent = 0.3f;
    event.relationships = {relationship, relationship};
    if (depth > 0) {
        for (int i = 0; i < 3; ++i) {
            ZLEventUpdates child = MarkedEvent(text, depth - 1);
            // std::move is only a cast, so child.id is still whole when it is used as the key; the
            // contents move in the assignment that follows.
            event.childUpdates[child.id] = std::move(child);
        }
    }
    return event;
}

// The entity's counterpart of MarkedEvent. Its id is text and not a Guid, so callers convert it
// back to get the map key.
ZLEntityUpdates MarkedEntity(const std::string& text)
{
    ZLEntityUpdates entity;
    entity.MarkAll();
    entity.id = Guid::NewGuid().ToString();
    entity.sortOrder = 7;
    entity.name = text;
    entity.color = "red";
    entity.icon = "person";
    entity.typeName = "Person";
    entity.visibleAsColumn = true;
    entity.hasStart = true;
    entity.startTimestamp = -5;
    entity.stopTimestamp = 9;
    for (int i = 0; i < 5; ++i) {
        entity.relationshipUpdates[Guid::NewGuid()] = i % 2 == 0 ? "Participant" : text;
        entity.relationshipDeletes.insert(Guid::NewGuid());
    }
    return entity;
}

// The reference side: the whole message becomes one JSON value, which the library then writes.
// Working on a copy of extra keeps the additions out of the other side's input.
std::string ThroughValues(const ZLTimelineUpdates& updates, const Json::Value& extra)
{
    Json::Value object = extra;
    updates.ToJson(object);
    return ZLWriteCompactJson(object);
}

// The side under test: only the members other than the records become JSON values, and
// ToCompactJson writes the records itself, joined with the object passed in. The object must
// therefore come from ToJsonWithoutRecords.
std::string Straight(const ZLTimelineUpdates& updates, const Json::Value& extra)
{
    Json::Value object = extra;
    updates.ToJsonWithoutRecords(object);
    return updates.ToCompactJson(object);
}

}

TEST(ZLTimelineUpdatesTests, RecordsWrittenStraightMatchTheLibrarysBytes)
{
    // Besides the records, the message carries a nested object, a null and an empty array, which
    // must come out the same on both sides.
    Json::Value extra(Json::objectValue);
    extra["displayTemplate"]["zoom"] = 1.5;
    extra["lanes"] = Json::Value();
    extra["todos"] = Json::Value(Json::arrayValue);
    for (const std::string& text : kTexts) {
        ZLTimelineUpdates updates;
        // Updates with nothing in them are compared first, before the loop below adds records.
        EXPECT_EQ(Straight(updates, extra), ThroughValues(updates, extra));

        for (int i = 0; i < 3; ++i) {
            ZLEventUpdates event = MarkedEvent(text, 2);
            updates.eventUpdates[event.id] = std::move(event);
            ZLEntityUpdates entity = MarkedEntity(text);
            updates.entityUpdates[Guid(entity.id)] = std::move(entity);
        }
        // A record with only some fields marked writes only those.
        ZLEventUpdates sparse;
        sparse.id = Guid::NewGuid();
        sparse.title = text;
        sparse.titleChanged = true;
        // Marked but never given a value, so the field is written with whatever the record holds
        // by default.
        sparse.endTimestampChanged = true;
        updates.eventUpdates[sparse.id] = sparse;
        ZLEntityUpdates bare;
        // Nothing is marked here, and the id is free text that differs from the Guid used as map
        // key.
        bare.id = text;
        updates.entityUpdates[Guid::NewGuid()] = bare;
        updates.name = text;
        updates.namePresent = true;
        updates.selectedEvents = {sparse.id};

        const std::string straight = Straight(updates, extra);
        EXPECT_EQ(straight, ThroughValues(updates, extra));
        // The library ends its text with a newline, and the straight text has to keep it.
        EXPECT_EQ(straight.back(), '\n');
    }
}

// A display-id-only entry goes out as the record it stands for, at its Guid's place among the
// records, both straight and through the library.
TEST(ZLTimelineUpdatesTests, DisplayIdEntriesWriteAsTheirRecordsInGuidOrder)
{
    const Json::Value extra(Json::objectValue);
    for (const std::string& text : kTexts) {
        ZLTimelineUpdates entries;
        ZLTimelineUpdates records;
        for (int i = 0; i < 4; ++i) {
            ZLEventUpdates event = MarkedEvent(text, 1);
            // Copied into one side before it is moved into the other, so both hold the same record
            // under the same Guid.
            records.eventUpdates[event.id] = event;
            entries.eventUpdates[event.id] = std::move(event);

            ZLDisplayIdUpdates entry;
            entry.displayId = i == 0 ? text : std::to_string(i);
            // Odd entries carry dependencies and successors, even ones have none, so both full and
            // empty lists are written.
            if (i % 2 == 1) {
                entry.dependencies = {{Guid::NewGuid(), true}, {Guid::NewGuid(), false}};
                entry.successors = {Guid::NewGuid(), Guid::NewGuid()};
            }
            const Guid id = Guid::NewGuid();
            // An event's later entry holds, and one dropped is not written.
            entries.AddDisplayIdUpdate(id).displayId = "earlier";
            entries.AddDisplayIdUpdate(Guid::NewGuid()).displayId = "dropped";
            // The entry to drop is found as the last one in the list, so this has to follow
            // directly after it was added.
            entries.TakeDisplayIdUpdate(entries.displayIdUpdates.back().first, nullptr);
            // Replaces the "earlier" entry for the same id after another entry has been removed,
            // so the lookup by id must still hold after a removal.
            entries.AddDisplayIdUpdate(id) = entry;
            ZLEventUpdates& record = records.eventUpdates[id];
            record.id = id;
            record.displayId = entry.displayId;
            record.displayIdChanged = true;
            record.dependencies = entry.dependencies;
            record.successors = entry.successors;
            // Set for even entries too: an entry without dependencies stands for a record that
            // writes empty lists, not for one that leaves them out.
            record.dependenciesChanged = true;
        }
        const std::string straight = Straight(entries, extra);
        // The three comparisons together tie all four texts to each other: entries and records,
        // each written both ways.
        EXPECT_EQ(straight, Straight(records, extra));
        EXPECT_EQ(ThroughValues(entries, extra), ThroughValues(records, extra));
        EXPECT_EQ(straight, ThroughValues(entries, extra));
    }
}

// A message of many pieces, with display-id entries among its records, encodes as its whole
// text does, whatever the text's length past a multiple of three, and leaves nothing pending.
TEST(ZLTimelineUpdatesTests, TakenBase64IsTheWholeTextsAndClears)
{
    // The names add zero, one and two bytes to a text of otherwise equal length, so the three
    // rounds cover each remainder by three. A piece encoded at a length that is no multiple of
    // three would put padding in the middle.
    for (const char* name : {"", "a", "ab"}) {
        ZLTimelineUpdates updates;
        for (int i = 0; i < 40; ++i) {
            // The modulus is the number of entries in kTexts and has to follow it. Forty events of
            // 13 records each make the text long.
            ZLEventUpdates event = MarkedEvent(kTexts[i % 6], 2);
            updates.eventUpdates[event.id] = std::move(event);
            updates.AddDisplayIdUpdate(Guid::NewGuid()).displayId = std::to_string(i);
        }
        ZLEntityUpdates entity = MarkedEntity("Ann");
        updates.entityUpdates[Guid(entity.id)] = std::move(entity);
        updates.name = name;
        updates.namePresent = true;
        Json::Value object(Json::objectValue);
        updates.ToJsonWithoutRecords(object);
        // The whole text must be written before the Base64 is taken, because taking it empties the
        // updates.
        const std::string text = updates.ToCompactJson(object);
        // Guards the test itself: a short text might be encoded in one piece and prove nothing
        // about the joins.
        ASSERT_GT(text.size(), 200000u);

        EXPECT_EQ(updates.TakeCompactJsonBase64(object), FMLibrary::Base64Encode(text));
        EXPECT_TRUE(updates.eventUpdates.empty());
        EXPECT_TRUE(updates.entityUpdates.empty());
        EXPECT_TRUE(updates.DisplayIdUpdatesToWrite().empty());
        EXPECT_FALSE(updates.namePresent);
    }
}
