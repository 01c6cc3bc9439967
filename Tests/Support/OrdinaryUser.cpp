#include "Support/OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include <gtest/gtest.h>

namespace ZellTest {

namespace {

// The account of nobody's files, by name where the system has it.
void NobodyAccount(uid_t& user, gid_t& group)
{
    user = 65534;
    group = 65534;
    if (const passwd* entry = ::getpwnam("nobody")) {
        user = entry->pw_uid;
        group = entry->pw_gid;
    }
}

bool HandOver(const std::string& path, uid_t user, gid_t group)
{
    if (::lchown(path.c_str(), user, group) != 0)
        return false;
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return true;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
        if (::lchown(entry.path().c_str(), user, group) != 0)
            return false;
    }
    return !error;
}

// The child's whole life: nothing of the parent's shutdown (its files, its leak check) runs.
[[noreturn]] void RunChild(const std::vector<std::string>& handedOver, const std::function<void()>& body)
{
    if (::geteuid() == 0) {
        uid_t user = 0;
        gid_t group = 0;
        NobodyAccount(user, group);
        for (const std::string& path : handedOver) {
            if (!HandOver(path, user, group)) {
                std::fprintf(stderr, "could not hand %s to the ordinary user\n", path.c_str());
                std::_Exit(3);
            }
        }
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0 || ::geteuid() == 0) {
            std::fprintf(stderr, "could not become an ordinary user\n");
            std::_Exit(3);
        }
    }
    try {
        body();
    } catch (const std::exception& exception) {
        ADD_FAILURE() << "the body threw: " << exception.what();
    } catch (...) {
        ADD_FAILURE() << "the body threw";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}

bool RunAsOrdinaryUser(const std::vector<std::string>& handedOver, const std::function<void()>& body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "could not start a child process";
        return false;
    }
    if (child == 0)
        RunChild(handedOver, body);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "lost the child process";
        return false;
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the part run as an ordinary user failed (exit "
                        << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "); its failures are printed above";
    return passed;
}

}
