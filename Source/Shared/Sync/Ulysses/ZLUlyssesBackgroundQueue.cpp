#include "Sync/Ulysses/ZLUlyssesBackgroundQueue.h"

#include <algorithm>
#include <utility>

ZLUlyssesBackgroundQueue::ZLUlyssesBackgroundQueue() = default;

ZLUlyssesBackgroundQueue::~ZLUlyssesBackgroundQueue() = default;

bool ZLUlyssesBackgroundQueue::IsIn(const std::vector<int>& levels, int level)
{
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

int ZLUlyssesBackgroundQueue::CountTasks(const std::vector<int>& levels) const
{
    int count = 0;
    for (int level : levels) {
        if (const auto found = tasksByLevel.find(level); found != tasksByLevel.end())
            count += static_cast<int>(found->second.tasks.size());
    }
    return count;
}

bool ZLUlyssesBackgroundQueue::HasTasks() const
{
    return GetSetupTaskCount() + GetUpdateTaskCount() + GetLoadingTaskCount() > 0;
}

void ZLUlyssesBackgroundQueue::AddTask(int level, std::string name, Body body)
{
    Level& queue = tasksByLevel[level];
    if (queue.names.count(name))
        return;
    queue.tasks.push_back({std::move(name), std::move(body)});
    queue.names.insert(queue.tasks.back().name);
    if (IsIn(updateLevels, level))
        ++updateTasksAdded;
    else if (IsIn(loadingLevels, level))
        ++loadingTasksAdded;
}

void ZLUlyssesBackgroundQueue::CountRun(int level, int& done, int added)
{
    ++done;
    if (progressHandler && done % progressStep == 0)
        progressHandler(level, done % progressFlagStep == 0, done, added);
}

void ZLUlyssesBackgroundQueue::RunNextTask()
{
    const auto next = std::find_if(tasksByLevel.begin(), tasksByLevel.end(),
                                   [](const auto& entry) { return !entry.second.tasks.empty(); });
    if (next == tasksByLevel.end())
        return;
    const int level = next->first;
    // Map nodes and deque elements stay where they are while the body adds tasks.
    Level& queue = next->second;
    if (Body& body = queue.tasks.front().body)
        body();
    queue.names.erase(queue.tasks.front().name);
    queue.tasks.pop_front();

    const bool isUpdate = IsIn(updateLevels, level);
    if (isUpdate)
        CountRun(level, updateTasksDone, updateTasksAdded);
    else if (IsIn(loadingLevels, level))
        CountRun(level, loadingTasksDone, loadingTasksAdded);
    lastTaskWasUpdate = isUpdate;

    if (!queue.tasks.empty())
        return;
    if (levelFinishedHandler)
        levelFinishedHandler(level);
    if (isUpdate && GetUpdateTaskCount() == 0)
        ResetUpdateCounts();
    else if (IsIn(loadingLevels, level) && GetLoadingTaskCount() == 0)
        ResetLoadingCounts();
}
