#pragma once

#include <sys/types.h>

#include <functional>

namespace ZellTest {

// A body run in a process of its own, as another program runs beside this one: its assertions
// report there, and Finish tells whether they all held. The two processes talk a character at a
// time over two pipes, so that each waits for the other's step rather than for time to pass.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void(ChildProcess&)>& body);
    // Waits for a child that was not finished.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // In the child: tells the parent a word, and waits for the parent's (0 once it is gone).
    void Tell(char word);
    char Await();

    // In the parent: the child's next word, 0 when it ended without one; a word to the child.
    char Hear();
    void Say(char word);
    // Waits for the child (once; later calls answer the same); true when its body ran and every
    // assertion in it held.
    bool Finish();

private:
    pid_t m_child = -1;
    // This side's ends: the one it reads and the one it writes.
    int m_read = -1;
    int m_write = -1;
    bool m_finished = false;
    bool m_passed = false;
};

// Limits the files this process may have open at once, as "ulimit -n" does.
void LimitOpenFiles(unsigned count);

}
