#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/App/AppFixture.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/ZLEvent.h"
#include "Sync/ZLSyncManager.h"

extern char** environ;

namespace ZellTest {

using Names = std::vector<std::string>;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// How a run's process is set up beyond its arguments: variables added to its environment, a
// largest file it may write (0 for none), as a shell's "ulimit -f" sets it, how many files it
// may have open at once (0 for as many as this process), as "ulimit -n" sets it; and whether
// standard output and error are a pipe whose reader has gone, as a pager the user quit or a
// "| head" that has its lines leaves them.
struct ProgramSetting {
    Names environment;
    std::uint64_t fileSizeLimit = 0;
    unsigned openFileLimit = 0;
    bool readerGone = false;
};

// Runs the built program with the user's folders inside the test's folder; standard output
// and error are files, so the program sees no terminal.
class ZLCliEndToEndTest : public ZellTest::TimelineFilesTest {
protected:
    ProgramRun Program(const Names& arguments, const ProgramSetting& setting = {})
    {
        const std::string home = PathFor("home");
        std::filesystem::create_directories(home);
        std::vector<std::string> environment = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                                "XDG_DATA_HOME=" + home + "/.local/share",
                                                "XDG_CACHE_HOME=" + home + "/.cache", "LC_ALL=C"};
        environment.insert(environment.end(), setting.environment.begin(), setting.environment.end());
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable(*entry);
            if (!variable.starts_with("HOME=") && !variable.starts_with("XDG_") && !variable.starts_with("LC_ALL="))
                environment.push_back(variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        std::vector<std::string> texts = {ZELLTIMELINE_PROGRAM};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        const std::string outPath = PathFor("home/out.txt");
        const std::string errPath = PathFor("home/err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (setting.readerGone && ::pipe2(pipeEnds, O_CLOEXEC) == 0) {
            ::close(pipeEnds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        }
        ProgramRun run;
        pid_t child = 0;
        // The child starts as from a shell: the signal of a write past the file size limit at
        // its default, which ends a program that does not ignore it itself, and so Ctrl-C's, a
        // kill's, a closed terminal's, Ctrl-\'s and a gone reader's, which a program that a test
        // runs in the background (or under nohup) would otherwise find ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaulted;
        sigemptyset(&defaulted);
        sigaddset(&defaulted, SIGXFSZ);
        sigaddset(&defaulted, SIGINT);
        sigaddset(&defaulted, SIGTERM);
        sigaddset(&defaulted, SIGHUP);
        sigaddset(&defaulted, SIGQUIT);
        sigaddset(&defaulted, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaulted);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // The limits are this process's while the child starts; the signal stays away from it.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const struct rlimit before = limit;
        struct rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        const struct rlimit filesBefore = files;
        void (*const signalBefore)(int) = setting.fileSizeLimit != 0 ? std::signal(SIGXFSZ, SIG_IGN) : nullptr;
        if (setting.fileSizeLimit != 0) {
            limit.rlim_cur = setting.fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setting.openFileLimit != 0) {
            files.rlim_cur = setting.openFileLimit;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
        m_running = spawned == 0 ? child : 0;
        if (setting.openFileLimit != 0)
            ::setrlimit(RLIMIT_NOFILE, &filesBefore);
        if (setting.fileSizeLimit != 0) {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signalBefore);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return run;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        m_running = 0;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // With its reader gone, what the run wrote is nowhere.
        if (!setting.readerGone) {
            run.out = ReadText(outPath);
            run.err = ReadText(errPath);
        }
        return run;
    }

    // The program that Program runs, for another thread that acts on it as the run gets there (a
    // server's answer sends it a signal); waits until it has started.
    pid_t RunningProgram() const
    {
        pid_t running = 0;
        while ((running = m_running) == 0)
            std::this_thread::yield();
        return running;
    }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string Place(const std::string& name)
    {
        std::filesystem::create_directories(PathFor(name));
        return name;
    }

    // The value of the timeline field of the event titled so, as a project field of the type
    // holds it; "<no event>" when there is none.
    static std::string EventValue(const std::string& timeline, const std::string& title, const std::string& key,
                                  int fieldType = 0)
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == title)
                return document.GetSyncManager()->GetEventValueText(event, key, fieldType, false, 0);
        }
        return "<no event>";
    }

    // The value of the project's field (the title unless named) that the timeline's link to the
    // project's item holds as last synced.
    static std::string LinkValue(const std::string& timeline, const char* projectId, const char* itemId,
                                 const char* field = "Title")
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        const ZLSyncData* data = document.GetTimeline() ? document.GetTimeline()->GetSyncData(projectId, false) : nullptr;
        const ZLSyncLink* link = data ? data->FindLinkByItemId(itemId) : nullptr;
        return link ? link->GetSyncValue(field) : "<no link>";
    }

    // The user's edit of the timeline between two runs, saved.
    static void EditTimeline(const std::string& timeline, const std::function<void(ZLDocument&)>& edit)
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        ASSERT_EQ(error.code, 0) << error.message;
        edit(document);
        ASSERT_EQ(document.WriteTimelineFile(timeline, error), 0) << error.message;
    }

private:
    std::atomic<pid_t> m_running{0};
};

}
