/*
 * Starts other programs through posix_spawnp, which looks a bare name up in PATH, and passes on
 * this process's environment. One function leaves the child running and reports only that it
 * started; the other collects its standard output through a pipe, then waits for its exit code.
 * Both refuse an empty argument list or program name before anything is started.
 */
#include "Platform/ProcessLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

bool LaunchDetachedProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // The C argument vector ends each text at its first zero byte: refuse rather than cut.
        if (argument.find('\0') != std::string::npos)
            return false;
        // The pointers borrow the strings' own storage, so the arguments must stay unchanged until
        // the spawn returns.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reaped on a thread of its own, so the caller never waits and no zombie stays behind.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RunProcessForOutput(const std::vector<std::string>& arguments, std::string& output, std::size_t maxBytes)
{
    output.clear();
    if (arguments.empty() || arguments.front().empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            return false;
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child; the copy that dup2 puts on its standard
    // output does not carry the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    // Read to the end even past the cap, so the child never blocks on a full pipe.
    char buffer[4096];
    for (;;) {
        // The end of the data shows only once every write end is closed, which is why the parent
        // closed its own after the spawn.
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // With a cap of 10 and 8 bytes held, a read of 5 adds 2 and later reads add nothing.
        const std::size_t room = maxBytes > output.size() ? maxBytes - output.size() : 0;
        output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child ended by a signal counts as failed too, though output keeps what it wrote.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
