#pragma once
// The lock that keeps two programs on one data directory (the window and mirview-call from a
// timer, or two mirview-read) from reading at the same time: each rewrites Member.txt from its
// own member list and extends Past$$$.Log, so a reading holds the lock from its start to its
// last write. It is an advisory lock (flock) on the hidden file ".mirview.lock" in the data
// directory; the system drops it when the program ends, however it ends.

#include <functional>
#include <string>

namespace mirview {

inline constexpr const char* kDataDirLockName = ".mirview.lock";

class DataDirLock {
public:
    // Opens the lock file of the data directory `programDir` (ending with "/"), creating it when
    // missing; takes nothing yet. Where the file cannot be opened (a directory no one can write,
    // or something else than a regular file of that name) the lock is not used: holding it then
    // protects nothing, and a reading goes on as it would without it.
    explicit DataDirLock(const std::string& programDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock at once when no other program holds it; false when one does. True also
    // where the lock is not used: there is nothing to wait for.
    bool tryLock();
    // Takes the lock, waiting for another program to give it up; `onWait` is called once before
    // waiting, so that the wait can be shown. Returns at once when it is already held.
    void lock(const std::function<void()>& onWait = {});
    void unlock();

    bool held() const { return held_; }
    // Whether the data directory has a lock file to lock at all.
    bool usable() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace mirview
