#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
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

    bool HasTasks() const;
    int GetSetupTaskCount() const { return CountTasks(setupLevels); }
    int GetUpdateTaskCount() const { return CountTasks(updateLevels); }
    int GetLoadingTaskCount() const { return CountTasks(loadingLevels); }
    int GetUpdateTasksAdded() const { return updateTasksAdded; }
    int GetUpdateTasksDone() const { return updateTasksDone; }
    int GetLoadingTasksAdded() const { return loadingTasksAdded; }
    int GetLoadingTasksDone() const { return loadingTasksDone; }
    void ResetUpdateCounts() { updateTasksAdded = updateTasksDone = 0; }
    void ResetLoadingCounts() { loadingTasksAdded = loadingTasksDone = 0; }
    bool GetLastTaskWasUpdate() const { return lastTaskWasUpdate; }

private:
    struct Task {
        std::string name;
        Body body;
    };
    // A deque keeps every entry in place while tasks come and go at its ends: the running
    // task while its body adds more, and each name the index below points into.
    struct Level {
        std::deque<Task> tasks;
        // The names queued, for dropping duplicates without a walk.
        std::unordered_set<std::string_view> names;
    };

    static bool IsIn(const std::vector<int>& levels, int level);
    int CountTasks(const std::vector<int>& levels) const;
    void CountRun(int level, int& done, int added);

    std::map<int, Level> tasksByLevel;
    int updateTasksAdded = 0;
    int loadingTasksAdded = 0;
    int updateTasksDone = 0;
    int loadingTasksDone = 0;
    bool lastTaskWasUpdate = false;
    LevelFinishedHandler levelFinishedHandler;
    ProgressHandler progressHandler;
    const std::vector<int> setupLevels{0, 1};
    const std::vector<int> updateLevels{3, 5};
    const std::vector<int> loadingLevels{4, 2, 6, 7};
    const int progressStep = 1;
    const int progressFlagStep = 100;
};
