#pragma once
// Runs a check in a forked child, so that what it changes in the process (priorities, rights, limits)
// dies with the child. The child reports failures as text; an empty answer means it passed.
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The body appends one line per failed check to its report. "SKIP: why" as the whole report asks the caller
// to skip (the machine lacks what the check needs).
inline std::string RunInChild(const std::function<void(std::string &report)> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(fds[0]);
        std::string report;
        body(report);
        for (size_t sent = 0; sent < report.size();) {
            const ssize_t n = write(fds[1], report.data() + sent, report.size() - sent);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "child ended abnormally, status " + std::to_string(status) + "\n";
    return report;
}

inline bool IsSkipReport(const std::string &report) { return report.rfind("SKIP:", 0) == 0; }

#define EXPECT_CHILD_PASSES(report)                                                                                    \
    do {                                                                                                               \
        const std::string childReport_ = (report);                                                                     \
        if (IsSkipReport(childReport_))                                                                                \
            GTEST_SKIP() << childReport_;                                                                              \
        EXPECT_EQ(childReport_, "");                                                                                   \
    } while (false)
