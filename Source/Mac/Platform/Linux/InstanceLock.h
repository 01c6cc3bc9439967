#pragma once

#include <string>

// A lock that every running instance of the program holds on one file of its cache folder:
// shared while it runs, exclusive only for a moment at launch. An instance that gets it
// exclusively knows that no other instance runs, so it may clear the working folders that an
// earlier run left behind; any other instance leaves them alone.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens the file (making it and its folder when missing) and tries to lock it alone
    // without waiting. False when another instance holds it, or the file cannot be opened.
    bool tryLockExclusive(const std::string& path);
    // From now on shares the lock with other instances for as long as this object lives;
    // waits while another instance holds it alone (it is clearing the folders).
    void holdShared();

private:
    int m_descriptor = -1;
};
