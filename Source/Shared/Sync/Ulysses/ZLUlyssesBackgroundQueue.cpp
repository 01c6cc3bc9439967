/*
 * Runs named tasks one at a time, from the lowest level number that holds any and in the order
 * they were added within it. AddTask drops a name already waiting at its level, otherwise stores
 * the task and raises its group's counts; RunNextTask runs the front body, and only then removes
 * the task, lowers the count and calls the handlers. Each level pairs its tasks with a hash index
 * of sequence numbers, which stay right while the front moves on. Nothing is locked, so all calls
 * belong on one thread.
 */
#include "Sync/Ulysses/ZLUlyssesBackgroundQueue.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace {
constexpr std::uint64_t kRemoved = ~std::uint64_t(0);
// Has to be a power of two, as the slot masks depend on it.
constexpr std::size_t kFirstSlotCount = 16;
}

ZLUlyssesBackgroundQueue::ZLUlyssesBackgroundQueue() = default;

ZLUlyssesBackgroundQueue::~ZLUlyssesBackgroundQueue() = default;

// ---- One level ----

bool ZLUlyssesBackgroundQueue::Level::Contains(const std::string& name, std::size_t hash) const
{
    // Without slots the mask below would wrap round and the first probe would read outside the
    // vector.
    if (slots.empty())
        return false;
    // With a power of two the mask acts as a remainder: among 16 slots, hash 21 starts at slot 5.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t sequence = slots[slot];
        if (sequence == 0)
            return false;
        // Probing goes on past a removal mark, since a name pushed while that slot was taken lies
        // behind it.
        if (sequence == kRemoved)
            continue;
        // With 5 at the front, sequence number 7 is the task at position 2.
        const Task& task = tasks[static_cast<std::size_t>(sequence - frontSequence)];
        if (task.hash == hash && task.name == name)
            return true;
    }
}

// Does not look for duplicates; AddTask has done so. The first push makes 16 slots. With 8 tasks
// and no marks the ninth push finds 18 > 16 and reindexes to 64, the power of two from 36 up.
void ZLUlyssesBackgroundQueue::Level::Push(std::string&& name, Body&& body, std::size_t hash)
{
    // At most half the slots hold names or removal marks, so every probe ends soon.
    if ((usedSlots + 1) * 2 > slots.size())
        Reindex(std::max(kFirstSlotCount, std::bit_ceil((tasks.size() + 1) * 4)));
    tasks.emplace_back(std::move(name), std::move(body), hash);
    const std::uint64_t sequence = frontSequence + tasks.size() - 1;
    // Taken only now, as Reindex may have changed the slot count.
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    // Removal marks are not reused, so each push uses up a free slot until the next reindex or
    // drain.
    while (slots[slot] != 0)
        slot = (slot + 1) & mask;
    slots[slot] = sequence;
    ++usedSlots;
}

// Needs a task in the level, and finds its slot by sequence number instead of comparing names.
void ZLUlyssesBackgroundQueue::Level::PopFront()
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = tasks.front().hash & mask;; slot = (slot + 1) & mask) {
        if (slots[slot] == frontSequence) {
            slots[slot] = kRemoved;
            break;
        }
    }
    tasks.pop_front();
    // Moves with the pop, so that number less front remains the position of each remaining task.
    ++frontSequence;
    // A drained level starts its index afresh, without the removal marks.
    if (tasks.empty() && usedSlots > 0) {
        std::fill(slots.begin(), slots.end(), 0);
        usedSlots = 0;
    }
}

// Enters only the waiting tasks, which drops the removal marks. The slot count must be a power of
// two above the number of tasks, or a probe might not end.
void ZLUlyssesBackgroundQueue::Level::Reindex(std::size_t slotCount)
{
    slots.assign(slotCount, 0);
    usedSlots = 0;
    const std::size_t mask = slotCount - 1;
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        std::size_t slot = tasks[position].hash & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = frontSequence + position;
        ++usedSlots;
    }
}

// ---- The queue ----

ZLUlyssesBackgroundQueue::Group ZLUlyssesBackgroundQueue::GroupOf(int level)
{
    // Exactly the levels outside 0 to 7 fall into None, which lets NextLevel use otherCount to
    // skip walking the map.
    switch (level) {
    case 0:
    case 1:
        return Group::Setup;
    case 3:
    case 5:
        return Group::Update;
    case 2:
    case 4:
    case 6:
    case 7:
        return Group::Loading;
    default:
        return Group::None;
    }
}

int& ZLUlyssesBackgroundQueue::CountOf(Group group)
{
    switch (group) {
    case Group::Setup:
        return setupCount;
    case Group::Update:
        return updateCount;
    case Group::Loading:
        return loadingCount;
    default:
        return otherCount;
    }
}

// Adds an empty level to the map when there is none, so HasTask searches with find instead.
ZLUlyssesBackgroundQueue::Level& ZLUlyssesBackgroundQueue::LevelAt(int level)
{
    if (level >= 0 && level < static_cast<int>(fixedLevels.size()))
        return fixedLevels[static_cast<std::size_t>(level)];
    return otherLevels[level];
}

std::pair<int, ZLUlyssesBackgroundQueue::Level*> ZLUlyssesBackgroundQueue::NextLevel()
{
    if (otherCount > 0) {
        for (auto& [level, queue] : otherLevels) {
            if (level >= 0)
                break;
            if (!queue.tasks.empty())
                return {level, &queue};
        }
    }
    if (fixedNonEmpty != 0) {
        // The lowest set bit is the lowest level: with tasks at 3 and 5 the mask is 101000 in
        // binary, giving 3.
        const int level = std::countr_zero(fixedNonEmpty);
        return {level, &fixedLevels[static_cast<std::size_t>(level)]};
    }
    // The negative levels were found empty above, so what turns up here is 8 or higher.
    if (otherCount > 0) {
        for (auto& [level, queue] : otherLevels) {
            if (!queue.tasks.empty())
                return {level, &queue};
        }
    }
    return {0, nullptr};
}

bool ZLUlyssesBackgroundQueue::HasTask(int level, const std::string& name) const
{
    const Level* queue = nullptr;
    if (level >= 0 && level < static_cast<int>(fixedLevels.size()))
        queue = &fixedLevels[static_cast<std::size_t>(level)];
    else if (const auto found = otherLevels.find(level); found != otherLevels.end())
        queue = &found->second;
    return queue && queue->Contains(name, std::hash<std::string>()(name));
}

void ZLUlyssesBackgroundQueue::AddTask(int level, std::string name, Body body)
{
    Level& queue = LevelAt(level);
    // Hashed before Push moves the name away.
    const std::size_t hash = std::hash<std::string>()(name);
    if (queue.Contains(name, hash))
        return;
    queue.Push(std::move(name), std::move(body), hash);
    if (level >= 0 && level < static_cast<int>(fixedLevels.size()))
        fixedNonEmpty |= 1u << level;
    const Group group = GroupOf(level);
    ++CountOf(group);
    if (group == Group::Update)
        ++updateTasksAdded;
    else if (group == Group::Loading)
        ++loadingTasksAdded;
}

// With steps of 1 and 100 the handler hears of each counted task, and its flag is set at 100, 200
// and so on.
void ZLUlyssesBackgroundQueue::CountRun(int level, int& done, int added)
{
    ++done;
    if (progressHandler && done % progressStep == 0)
        progressHandler(level, done % progressFlagStep == 0, done, added);
}

void ZLUlyssesBackgroundQueue::RunNextTask()
{
    const auto [level, queue] = NextLevel();
    if (!queue)
        return;
    // Deque elements stay where they are while the body adds tasks, and the task keeps its
    // name meanwhile, so the body cannot queue itself again.
    if (Body& body = queue->tasks.front().body)
        body();
    queue->PopFront();
    // Checked after the pop, as the body may have added tasks to this same level.
    if (queue->tasks.empty() && level >= 0 && level < static_cast<int>(fixedLevels.size()))
        fixedNonEmpty &= ~(1u << level);
    const Group group = GroupOf(level);
    --CountOf(group);

    const bool isUpdate = group == Group::Update;
    if (isUpdate)
        CountRun(level, updateTasksDone, updateTasksAdded);
    else if (group == Group::Loading)
        CountRun(level, loadingTasksDone, loadingTasksAdded);
    lastTaskWasUpdate = isUpdate;

    if (!queue->tasks.empty())
        return;
    if (levelFinishedHandler)
        levelFinishedHandler(level);
    // The totals restart only when the whole group is empty, not just this level. If the handler
    // above has added a task to the group, they carry on.
    if (isUpdate && updateCount == 0)
        ResetUpdateCounts();
    else if (group == Group::Loading && loadingCount == 0)
        ResetLoadingCounts();
}
