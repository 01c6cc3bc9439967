/*
 * Runs a test body in a child process that gives up superuser rights first when it has them. The
 * switch cannot be undone, so it must not happen in the test process itself. Paths change owner
 * before the switch, while the child still has the right to do that.
 */
#include "Support/OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "Support/ChildProcess.h"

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
    // lchown changes a link itself, not its target, so files outside the path keep their owner.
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

// Takes the "nobody" account in this (child) process, after handing it the paths; false when
// it cannot.
bool BecomeOrdinaryUser(const std::vector<std::string>& handedOver)
{
    uid_t user = 0;
    gid_t group = 0;
    NobodyAccount(user, group);
    for (const std::string& path : handedOver) {
        if (!HandOver(path, user, group)) {
            ADD_FAILURE() << "could not hand " << path << " to the ordinary user";
            return false;
        }
    }
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0 || ::geteuid() == 0) {
        ADD_FAILURE() << "could not become an ordinary user";
        return false;
    }
    return true;
}

}

bool RunAsOrdinaryUser(const std::vector<std::string>& handedOver, const std::function<void()>& body)
{
    ChildProcess child([&](ChildProcess&) {
        // A process that is not root skips the switch; a failed switch skips the body.
        if (::geteuid() != 0 || BecomeOrdinaryUser(handedOver))
            body();
    });
    return child.Finish();
}

}
