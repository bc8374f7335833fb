#pragma once
// A per-user thread limit for the calling process, as the system's real limit would be met at a large thread
// count: for a child process only (a forked one, or one started to run a test), since it cannot be undone.
#include <QDir>
#include <QFile>
#include <QThread>
#include <QDeadlineTimer>

#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// How many threads this process has now.
inline int TaskCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// How many threads this process has before a test makes threads of its own: ThreadSanitizer's runtime starts a
// thread of its own with the first thread that a process, or a forked child, makes, and it is started here.
inline int TaskCountBefore()
{
    std::thread([] {}).join();
    return TaskCount();
}

// Waits (bounded, so that a fault fails instead of hanging) until the process has at most Count threads.
inline bool WaitForTaskCount(int Count, int Milliseconds = 20000)
{
    const QDeadlineTimer Limit(Milliseconds);
    while (TaskCount() > Count) {
        if (Limit.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The threads of every process of the real user, as RLIMIT_NPROC counts them.
inline int UserTaskCount()
{
    int Count = 0;
    const QString Uid = QString::number(getuid());
    for (const QString &Pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Status(QStringLiteral("/proc/%1/status").arg(Pid));
        if (!Pid.front().isDigit() || !Status.open(QIODevice::ReadOnly))
            continue;
        bool Mine = false;
        for (const QByteArray &Line : Status.readAll().split('\n')) {
            if (Line.startsWith("Uid:"))
                Mine = Line.mid(4).simplified().split(' ').value(0) == Uid.toLatin1();
            else if (Mine && Line.startsWith("Threads:"))
                Count += Line.mid(8).trimmed().toInt();
        }
    }
    return Count;
}

// Lets the user own Headroom more threads than it has now. As root the process first becomes a user of its
// own (root is not held to the limit); its folders must then be open to everybody. Empty when done, else
// "SKIP: why".
inline std::string LowerThreadLimit(int Headroom)
{
    if (getuid() == 0) {
        const uid_t Own = uid_t(2000000000u + unsigned(getpid()));
        if (setgroups(0, nullptr) != 0 || setgid(gid_t(Own)) != 0 || setuid(Own) != 0)
            return "SKIP: cannot switch to an unprivileged user";
    }
    const rlim_t Limit = rlim_t(UserTaskCount() + Headroom);
    const rlimit Lowered{Limit, Limit};
    if (setrlimit(RLIMIT_NPROC, &Lowered) != 0)
        return "SKIP: cannot lower the thread limit";
    return {};
}
