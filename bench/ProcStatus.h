#pragma once
// One number of a process's status file (/proc/PID/status), as the benchmarks read them.
#include <cstdlib>
#include <fstream>
#include <string>

// The number after "Field:" (memory in KiB: "VmRSS", "VmHWM"; "Threads"), -1 when it cannot be read.
inline long ProcStatusField(const char *Field, const std::string &Path = "/proc/self/status")
{
    std::ifstream status(Path);
    std::string line;
    const std::string prefix = std::string(Field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}
