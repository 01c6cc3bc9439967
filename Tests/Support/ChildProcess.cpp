/*
 * Forks a child that runs the given body, with one pipe in each direction for single-character
 * turns. Only the parent returns from the constructor; the child exits inside it, its exit code
 * telling whether an assertion failed. Finish, called directly or by the destructor, closes the
 * pipes, reaps the child and turns that code into a result of the parent's test.
 */
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace ZellTest {

ChildProcess::ChildProcess(const std::function<void(ChildProcess&)>& body)
{
    int toChild[2] = {-1, -1};
    int toParent[2] = {-1, -1};
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(toParent, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for a child process";
        m_finished = true;
        return;
    }
    // Text still in the stdio buffers would be copied by the fork and printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    m_child = ::fork();
    if (m_child < 0) {
        ADD_FAILURE() << "could not start a child process";
        m_finished = true;
        return;
    }
    const bool child = m_child == 0;
    // Each side closes the two ends it does not use; a leftover write end would keep a read from
    // ever seeing end of file.
    m_read = child ? toChild[0] : toParent[0];
    m_write = child ? toParent[1] : toChild[1];
    ::close(child ? toChild[1] : toParent[1]);
    ::close(child ? toParent[0] : toChild[0]);
    if (!child)
        return;
    // The child's whole life: nothing of the parent's shutdown (its files, its leak check) runs.
    try {
        body(*this);
    } catch (const std::exception& exception) {
        ADD_FAILURE() << "the child's body threw: " << exception.what();
    } catch (...) {
        ADD_FAILURE() << "the child's body threw";
    }
    // _Exit does not flush stdio, so the child's failure messages would be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

ChildProcess::~ChildProcess()
{
    if (!m_finished)
        Finish();
}

void ChildProcess::Tell(char word)
{
    Say(word);
}

char ChildProcess::Await()
{
    return Hear();
}

char ChildProcess::Hear()
{
    char word = 0;
    ssize_t count = 0;
    while ((count = ::read(m_read, &word, 1)) < 0 && errno == EINTR) {
    }
    return count == 1 ? word : 0;
}

void ChildProcess::Say(char word)
{
    while (::write(m_write, &word, 1) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::Finish()
{
    if (m_finished)
        return m_passed;
    // Closing the pipes before the wait lets a child blocked in Await read end of file and get 0,
    // instead of both sides waiting for each other.
    m_finished = true;
    ::close(m_write);
    ::close(m_read);
    int status = 0;
    while (::waitpid(m_child, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "lost the child process";
            return false;
        }
    }
    m_passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(m_passed) << "the child process failed (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                        << ", signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                        << "); its failures are printed above";
    return m_passed;
}

void LimitOpenFiles(unsigned count)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit changes; the hard limit is passed back as it was read.
    limit.rlim_cur = count;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0) << "the limit of open files could not be set";
}

}
