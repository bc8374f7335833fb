// Load threads end to end: creates N suspended load threads, releases them, lets them burn until S seconds
// have passed since the creation began, clears the run flag and waits until every thread has ended; prints one "name: value" line per figure.
//   loadbench --threads N --seconds S --rhythm R [--priority I]
#include "SysUtils.h"
#include "Thread.h"
#include "VorplexStressThread.h"
#include "WinHandle.h"
#include "WinProcess.h"
#include "WinTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TOptions {
    long Threads = 0;
    double Seconds = 0;
    int Rhythm = 0;
    int PriorityIndex = 3;
};

bool ParseNumber(const char *text, double low, double high, double &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseOptions(int argc, char **argv, TOptions &options)
{
    bool haveThreads = false, haveSeconds = false, haveRhythm = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i];
        double value = 0;
        const char *text = argv[++i];
        if (name == "--threads" && ParseNumber(text, 0, 1e6, value) && value == long(value)) {
            options.Threads = long(value);
            haveThreads = true;
        } else if (name == "--seconds" && ParseNumber(text, 0, 3600, value)) {
            options.Seconds = value;
            haveSeconds = true;
        } else if (name == "--rhythm" && ParseNumber(text, 0, StressStyleCount - 1, value) && value == int(value)) {
            options.Rhythm = int(value);
            haveRhythm = true;
        } else if (name == "--priority" && ParseNumber(text, 0, ThreadPriorityCount - 1, value) &&
                   value == int(value)) {
            options.PriorityIndex = int(value);
        } else {
            return false;
        }
    }
    return haveThreads && haveSeconds && haveRhythm;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 when it cannot be read.
long StatusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return 0;
}

double CpuSeconds()
{
    FILETIME kernel = 0, user = 0;
    GetProcessTimes(GetCurrentProcess(), nullptr, nullptr, &kernel, &user);
    return double(kernel + user) / 1e7;
}

// Processor seconds the whole machine spent busy (all processes), from /proc/stat; 0 when unreadable.
double MachineBusySeconds()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) || cpu != "cpu")
        return 0;
    return double(user + nice + system + irq + softirq + steal) / double(sysconf(_SC_CLK_TCK));
}

using TClock = std::chrono::steady_clock;
double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: loadbench --threads N --seconds S --rhythm 0..%d [--priority 0..%d]\n",
                     StressStyleCount - 1, ThreadPriorityCount - 1);
        return 2;
    }
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    const long baselineKiB = StatusKiB("VmRSS");
    const DWORD timeMs = DWORD(options.Seconds * 1000);
    std::atomic<bool> isRunEmulation{true};

    std::vector<TStressThread *> threads;
    std::vector<HANDLE> handles;
    threads.reserve(size_t(options.Threads));
    handles.reserve(size_t(options.Threads));
    std::string creationError;
    const DWORD startTick = GetTickCount();
    const TClock::time_point createStart = TClock::now();
    try {
        for (long i = 0; i < options.Threads; ++i) {
            TStressThread *thread =
                new TStressThread(&isRunEmulation, ThreadPriorityTable[options.PriorityIndex], options.PriorityIndex,
                                  TStressStyle(options.Rhythm), startTick, timeMs);
            threads.push_back(thread);
            HANDLE handle = 0;
            DuplicateHandle(thread->Handle(), &handle);
            handles.push_back(handle);
        }
    } catch (const EThread &error) {
        creationError = error.what();
    }
    const double createSeconds = SecondsSince(createStart);
    const long created = long(threads.size());

    // As the run control does after a refusal: no run, the made threads are released only to end.
    if (!creationError.empty())
        isRunEmulation.store(false, std::memory_order_relaxed);

    const double cpuStart = CpuSeconds();
    const double machineStart = MachineBusySeconds();
    const TClock::time_point releaseStart = TClock::now();
    for (TStressThread *thread : threads)
        thread->Resume();
    const double releaseSeconds = SecondsSince(releaseStart);

    // The run's time counts from before the creation, as the threads' own end tick does.
    if (creationError.empty())
        while (DWORD(GetTickCount() - startTick) < timeMs)
            Sleep(10);
    isRunEmulation.store(false, std::memory_order_relaxed);
    const double runSeconds = SecondsSince(releaseStart);
    const double cpuSeconds = CpuSeconds() - cpuStart;
    const double othersSeconds = std::max(0.0, MachineBusySeconds() - machineStart - cpuSeconds);

    const TClock::time_point stopStart = TClock::now();
    size_t alive = handles.size();
    while (alive > 0) {
        alive = 0;
        for (HANDLE &handle : handles) {
            if (handle == 0)
                continue;
            DWORD code = 0;
            if (GetExitCodeThread(handle, &code) && code == STILL_ACTIVE) {
                ++alive;
                continue;
            }
            CloseHandle(handle);
            handle = 0;
        }
        if (alive > 0)
            Sleep(1);
    }
    const double stopMs = SecondsSince(stopStart) * 1000;
    const long peakKiB = StatusKiB("VmHWM");

    const double busyCores = runSeconds > 0 ? cpuSeconds / runSeconds : 0;
    std::printf("threads_requested: %ld\n", options.Threads);
    std::printf("threads_created: %ld\n", created);
    if (!creationError.empty())
        std::printf("creation_error: %s\n", creationError.c_str());
    std::printf("cores: %ld\n", cores);
    std::printf("create_us_per_thread: %.1f\n", created ? createSeconds * 1e6 / double(created) : 0.0);
    std::printf("release_us_per_thread: %.1f\n", created ? releaseSeconds * 1e6 / double(created) : 0.0);
    // Load figures only for a run that took place; after a refusal the threads were released only to end.
    if (creationError.empty()) {
        std::printf("cpu_seconds: %.3f\n", cpuSeconds);
        std::printf("busy_cores: %.3f\n", busyCores);
        std::printf("fidelity: %.3f\n", created ? busyCores / double(std::min(created, cores)) : 0.0);
        // The machine may be shared: what other processes used meanwhile bounds what the threads could get.
        std::printf("others_busy_cores: %.3f\n", runSeconds > 0 ? othersSeconds / runSeconds : 0.0);
    }
    std::printf("stop_ms: %.1f\n", stopMs);
    std::printf("rss_kib_per_thread: %.1f\n", created ? double(peakKiB - baselineKiB) / double(created) : 0.0);
    std::printf("open_handles_left: %zu\n", OpenHandleCount());
    return 0;
}
