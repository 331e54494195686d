#pragma once

// Tells a second running program on the same data folder. Both would keep
// their own lists and the last save would win, so the second one warns.
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QString>

namespace tronvel {

class InstanceLock {
public:
    // Takes the lock in `data_folder` when it is free or stale (its process
    // is gone, or its number now belongs to another program).
    explicit InstanceLock(const QString& data_folder)
        : lock_(QDir(data_folder).filePath(QStringLiteral(".tronvel.lock"))) {
        // Never stale by age: a program may run for weeks.
        lock_.setStaleLockTime(0);
        if (lock_.tryLock(0) || lock_.error() != QLockFile::LockFailedError) return;
        qint64 pid = 0;
        QString host, application;
        // The same process (a second window of the tests) is no other one.
        if (lock_.getLockInfo(&pid, &host, &application) &&
            pid != QCoreApplication::applicationPid())
            other_pid_ = pid;
    }

    // The process id of another program using the same data; 0 when none.
    qint64 other_pid() const { return other_pid_; }

private:
    QLockFile lock_;
    qint64 other_pid_ = 0;
};

}  // namespace tronvel
