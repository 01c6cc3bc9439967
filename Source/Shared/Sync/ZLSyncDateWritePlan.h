#pragma once

// The date writes of one sync run, judged together before any is made: the sync manager's own
// record of them, for its comparison (ZLSyncManagerStatus.cpp) and its writers
// (ZLSyncManagerValues.cpp).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLEventPlacementPreview.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncStatus.h"

// One linked pair whose date row takes the item's side: the item's dates worked out from
// where the event stands, before anything is written.
struct ZLSyncManager::DateWrite {
    ZLSyncLink* link = nullptr;
    ZLSyncItem* item = nullptr;
    ZLEvent* event = nullptr;
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    // Null where the item gives no date of that side (an empty text).
    std::unique_ptr<ZLRangePosition> startDate, endDate;
    // Where every event would stand were these dates written alone, settled; null without dates.
    std::unique_ptr<ZLEventPlacementPreview> alone;
    // Why the event would not stand where its item has it, were these dates written alone.
    std::string aloneReason;
    // The judgement: why the write is refused, empty where it is not; made where it is taken,
    // not made where the taken ones leave its event where its item has it all the same.
    std::string refusal;
    bool made = false;
    // The side the user chose for a row in conflict: refused, the row is a conflict again and
    // no later sync proposes it by itself.
    bool chosen = false;

    bool GivesDates() const { return startDate || endDate; }
};

// A linked event that taken writes move, whose item keeps its dates as last synced: it takes
// the event's new ones in the same run.
struct ZLSyncManager::LevelMove {
    ZLSyncLink* link = nullptr;
    ZLSyncItem* item = nullptr;
    ZLEvent* event = nullptr;
    // The plan's writes that move it.
    std::vector<std::size_t> movedBy;
};

// A linked event moved in the timeline since the last sync that a refused set would move
// again: its row waits with the set, as a conflict that says why.
struct ZLSyncManager::HeldMove {
    ZLSyncLink* link = nullptr;
    ZLSyncItem* item = nullptr;
    ZLEvent* event = nullptr;
    std::vector<std::size_t> movedBy;
    std::string reason;
    // Its item was given the same date since the last sync: both sides put it there.
    bool agreed = false;
    // Its item, left empty, was given its unmoved event's date since the last sync.
    bool retyped = false;
};

// A linked pair whose item and event were given the same dates since the last sync: the run
// records them in the link, unless a move of the run's would carry the event off them.
struct ZLSyncManager::AgreedDates {
    ZLSyncLink* link = nullptr;
    ZLSyncItem* item = nullptr;
    ZLEvent* event = nullptr;
};

struct ZLSyncManager::DateWritePlan {
    // In the order they are made, once judged.
    std::vector<DateWrite> writes;
    std::vector<LevelMove> level;
    std::vector<HeldMove> held;
    std::vector<AgreedDates> agreed;
};
