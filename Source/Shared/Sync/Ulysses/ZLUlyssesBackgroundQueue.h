#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Priority levels of the Ulysses project's work; lower runs first.
enum ZLUlyssesBackgroundTaskLevel : int {
    kUlyssesTaskLevelAuthorize = 0,
    kUlyssesTaskLevelItemOperation = 3,
    kUlyssesTaskLevelLoadRoot = 4,
    kUlyssesTaskLevelWriteBack = 5,
    kUlyssesTaskLevelReadSheet = 6,
    kUlyssesTaskLevelReadSheetLater = 7,
};

// A cooperative queue of named tasks, run one at a time by the owner, lowest level first.
// A task whose name is already queued at its level is dropped. Counts added and finished
// tasks of the update and loading levels for a progress display. Main thread only; a task
// may add tasks while it runs.
class ZLUlyssesBackgroundQueue {
public:
    using Body = std::function<void()>;
    using LevelFinishedHandler = std::function<void(int level)>;
    // (level, done is a multiple of the flag step, done, added)
    using ProgressHandler = std::function<void(int level, bool flag, int done, int total)>;

    ZLUlyssesBackgroundQueue();
    virtual ~ZLUlyssesBackgroundQueue();

    void SetLevelFinishedHandler(LevelFinishedHandler handler) { levelFinishedHandler = std::move(handler); }
    void SetProgressHandler(ProgressHandler handler) { progressHandler = std::move(handler); }

    void AddTask(int level, std::string name, Body body);
    // Runs the first task of the lowest level that has one; nothing when empty.
    void RunNextTask();

    // Whether a task of that name waits at the level.
    bool HasTask(int level, const std::string& name) const;
    bool HasTasks() const { return setupCount + updateCount + loadingCount + otherCount > 0; }
    int GetSetupTaskCount() const { return setupCount; }
    int GetUpdateTaskCount() const { return updateCount; }
    int GetLoadingTaskCount() const { return loadingCount; }
    int GetUpdateTasksAdded() const { return updateTasksAdded; }
    int GetUpdateTasksDone() const { return updateTasksDone; }
    int GetLoadingTasksAdded() const { return loadingTasksAdded; }
    int GetLoadingTasksDone() const { return loadingTasksDone; }
    void ResetUpdateCounts() { updateTasksAdded = updateTasksDone = 0; }
    void ResetLoadingCounts() { loadingTasksAdded = loadingTasksDone = 0; }
    bool GetLastTaskWasUpdate() const { return lastTaskWasUpdate; }

private:
    enum class Group { None, Setup, Update, Loading };
    struct Task {
        Task(std::string&& name, Body&& body, std::size_t hash) : name(std::move(name)), body(std::move(body)), hash(hash) {}
        std::string name;
        Body body;
        std::size_t hash;
    };
    // The tasks of one level in order, with an open-addressing index of their names: adding
    // and running a task costs no allocation beyond the task's own.
    struct Level {
        std::deque<Task> tasks;
        // Sequence number of the front task; a task's number less this is its position.
        std::uint64_t frontSequence = 1;
        // Per slot 0 (free), kRemoved, or the sequence number of the task named there.
        std::vector<std::uint64_t> slots;
        std::size_t usedSlots = 0;

        bool Contains(const std::string& name, std::size_t hash) const;
        void Push(std::string&& name, Body&& body, std::size_t hash);
        void PopFront();
        void Reindex(std::size_t slotCount);
    };

    static Group GroupOf(int level);
    Level& LevelAt(int level);
    // The lowest level holding a task; null when none does.
    std::pair<int, Level*> NextLevel();
    int& CountOf(Group group);
    void CountRun(int level, int& done, int added);

    // Levels 0 to 7 sit in place; any other level the owner uses goes into the map.
    std::array<Level, 8> fixedLevels;
    // Bit n set while fixed level n holds a task, so the next level is found without a walk.
    unsigned fixedNonEmpty = 0;
    std::map<int, Level> otherLevels;
    int setupCount = 0;
    int updateCount = 0;
    int loadingCount = 0;
    int otherCount = 0;
    int updateTasksAdded = 0;
    int loadingTasksAdded = 0;
    int updateTasksDone = 0;
    int loadingTasksDone = 0;
    bool lastTaskWasUpdate = false;
    LevelFinishedHandler levelFinishedHandler;
    ProgressHandler progressHandler;
    const int progressStep = 1;
    const int progressFlagStep = 100;
};
