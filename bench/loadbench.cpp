// Load threads end to end, held against a bare pthread loop in the same run. Each round creates N suspended
// load threads, releases them, lets them burn for S seconds in an untimed run (their end tick never comes),
// clears the run flag and waits until every thread has ended and then until every thread is gone; then the
// same with N bare threads. The figures are the medians of the rounds, each with its ratio to the bare loop.
// The releasing thread runs ahead of the load where the rights allow, as the window's thread does.
//   loadbench --threads N --seconds S --rhythm R [--priority I] [--rounds K]
#include "BareThreads.h"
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
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TOptions {
    long Threads = 0;
    double Seconds = 0;
    int Rhythm = 0;
    int PriorityIndex = 3;
    int Rounds = 3;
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
        } else if (name == "--rounds" && ParseNumber(text, 1, 100, value) && value == int(value)) {
            options.Rounds = int(value);
        } else {
            return false;
        }
    }
    return haveThreads && haveSeconds && haveRhythm;
}

// A field of /proc/self/status in KiB ("VmRSS"), 0 when it cannot be read.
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
double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The figures of one round, for the load threads or the bare loop.
struct TRound {
    long Created = 0;
    double CreateUs = 0;  // per thread
    double ReleaseUs = 0; // per thread, the releaser ahead when it can be
    double EndedMs = 0;   // from the flag cleared to the last thread's end seen
    double GoneMs = 0;    // from the flag cleared until the process has no more of the threads
    // Load threads only:
    std::string CreationError;
    double BusyCores = 0, OthersBusyCores = 0, CpuSeconds = 0;
    double RssKiBPerThread = 0;
};

// Waits until the process is back to Baseline threads.
void WaitUntilGone(long Baseline)
{
    while (ProcessThreadCount() > Baseline)
        TBareThreads::Nap();
}

void Burn(double Seconds)
{
    const TClock::time_point start = TClock::now();
    while (SecondsSince(start) < Seconds)
        Sleep(10);
}

TRound RunLoadThreads(const TOptions &options, long baselineThreads)
{
    TRound r;
    const long baselineKiB = StatusKiB("VmRSS");
    std::atomic<bool> isRunEmulation{true};
    std::vector<TStressThread *> threads;
    std::vector<TThreadEndWatch> ends;
    threads.reserve(size_t(options.Threads));
    ends.reserve(size_t(options.Threads));
    // An untimed run: the end tick lies a whole tick period away, so only the flag ends the threads.
    const DWORD startTick = GetTickCount();
    const DWORD untimed = 0xFFFFFFFF;
    const TClock::time_point createStart = TClock::now();
    try {
        for (long i = 0; i < options.Threads; ++i) {
            TStressThread *thread =
                new TStressThread(&isRunEmulation, ThreadPriorityTable[options.PriorityIndex], options.PriorityIndex,
                                  TStressStyle(options.Rhythm), startTick, untimed);
            threads.push_back(thread);
            ends.emplace_back(*thread);
        }
    } catch (const EThread &error) {
        r.CreationError = error.what();
    }
    r.Created = long(threads.size());
    const double createSeconds = SecondsSince(createStart);
    // As the run control does after a refusal: no run, the made threads are released only to end.
    if (!r.CreationError.empty())
        isRunEmulation.store(false, std::memory_order_relaxed);

    const double cpuStart = CpuSeconds();
    const double machineStart = MachineBusySeconds();
    const TClock::time_point releaseStart = TClock::now();
    for (TStressThread *thread : threads)
        thread->Resume();
    const double releaseSeconds = SecondsSince(releaseStart);
    if (r.CreationError.empty()) {
        Burn(options.Seconds);
        r.RssKiBPerThread = r.Created ? double(StatusKiB("VmRSS") - baselineKiB) / double(r.Created) : 0;
    }
    const double runSeconds = SecondsSince(releaseStart);
    r.CpuSeconds = CpuSeconds() - cpuStart;
    r.OthersBusyCores = std::max(0.0, MachineBusySeconds() - machineStart - r.CpuSeconds) / runSeconds;
    r.BusyCores = r.CpuSeconds / runSeconds;

    const TClock::time_point stopStart = TClock::now();
    isRunEmulation.store(false, std::memory_order_relaxed);
    for (bool anyAlive = true; anyAlive;) {
        anyAlive = false;
        for (TThreadEndWatch &end : ends) {
            DWORD code = 0;
            if (!end)
                continue;
            if (end.GetExitCode(code) && code == STILL_ACTIVE)
                anyAlive = true;
            else
                end.Close();
        }
        if (anyAlive)
            TBareThreads::Nap();
    }
    r.EndedMs = SecondsSince(stopStart) * 1000;
    WaitUntilGone(baselineThreads);
    r.GoneMs = SecondsSince(stopStart) * 1000;
    r.CreateUs = r.Created ? createSeconds * 1e6 / double(r.Created) : 0;
    r.ReleaseUs = r.Created ? releaseSeconds * 1e6 / double(r.Created) : 0;
    return r;
}

TRound RunBareThreads(const TOptions &options, long baselineThreads)
{
    TRound r;
    const TClock::time_point createStart = TClock::now();
    TBareThreads bare(options.Threads);
    r.Created = bare.Created();
    r.CreateUs = r.Created ? SecondsSince(createStart) * 1e6 / double(r.Created) : 0;
    const TClock::time_point releaseStart = TClock::now();
    bare.ReleaseAll();
    r.ReleaseUs = r.Created ? SecondsSince(releaseStart) * 1e6 / double(r.Created) : 0;
    Burn(options.Seconds);
    const TClock::time_point stopStart = TClock::now();
    bare.Stop();
    while (!bare.AllEnded())
        TBareThreads::Nap();
    r.EndedMs = SecondsSince(stopStart) * 1000;
    WaitUntilGone(baselineThreads);
    r.GoneMs = SecondsSince(stopStart) * 1000;
    return r;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianOf(const std::vector<TRound> &rounds, double TRound::*field)
{
    std::vector<double> values;
    for (const TRound &r : rounds)
        values.push_back(r.*field);
    return Median(values);
}

// Where the releasing thread runs: ahead of the load, or at its level when the rights do not allow more.
const char *ReleaserLevel()
{
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    if (policy == SCHED_RR || policy == SCHED_FIFO || getpriority(PRIO_PROCESS, 0) < 0)
        return "ahead";
    return "same level (no right to run ahead)";
}

void PrintPair(const char *name, const char *format, double load, double bare)
{
    std::printf("%s: ", name);
    std::printf(format, load);
    std::printf("\nbare_%s: ", name);
    std::printf(format, bare);
    std::printf("\n%s_ratio: %.2f\n", name, bare > 0 ? load / bare : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: loadbench --threads N --seconds S --rhythm 0..%d [--priority 0..%d] [--rounds K]\n",
                     StressStyleCount - 1, ThreadPriorityCount - 1);
        return 2;
    }
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    const TOwnThreadsAhead releaserAhead;
    const long baselineThreads = ProcessThreadCount();
    std::vector<TRound> load, bare;
    for (int round = 0; round < options.Rounds; ++round) {
        load.push_back(RunLoadThreads(options, baselineThreads));
        if (!load.back().CreationError.empty())
            break;
        bare.push_back(RunBareThreads(options, baselineThreads));
    }

    const TRound &first = load.front();
    std::printf("threads_requested: %ld\n", options.Threads);
    std::printf("threads_created: %ld\n", first.Created);
    if (!first.CreationError.empty())
        std::printf("creation_error: %s\n", first.CreationError.c_str());
    std::printf("cores: %ld\n", cores);
    std::printf("rounds: %zu (medians)\n", load.size());
    std::printf("releaser: %s\n", ReleaserLevel());
    PrintPair("create_us_per_thread", "%.1f", MedianOf(load, &TRound::CreateUs), MedianOf(bare, &TRound::CreateUs));
    PrintPair("release_us_per_thread", "%.2f", MedianOf(load, &TRound::ReleaseUs), MedianOf(bare, &TRound::ReleaseUs));
    // Load figures only for a run that took place; after a refusal the threads were released only to end.
    if (first.CreationError.empty()) {
        const double busyCores = MedianOf(load, &TRound::BusyCores);
        std::printf("cpu_seconds: %.3f\n", MedianOf(load, &TRound::CpuSeconds));
        std::printf("busy_cores: %.3f\n", busyCores);
        std::printf("fidelity: %.3f\n", first.Created ? busyCores / double(std::min(first.Created, cores)) : 0.0);
        // The machine may be shared: what other processes used meanwhile bounds what the threads could get.
        std::printf("others_busy_cores: %.3f\n", MedianOf(load, &TRound::OthersBusyCores));
        std::printf("rss_kib_per_thread: %.1f\n", MedianOf(load, &TRound::RssKiBPerThread));
    }
    PrintPair("flag_to_ended_ms", "%.1f", MedianOf(load, &TRound::EndedMs), MedianOf(bare, &TRound::EndedMs));
    PrintPair("flag_to_gone_ms", "%.1f", MedianOf(load, &TRound::GoneMs), MedianOf(bare, &TRound::GoneMs));
    std::printf("open_handles_left: %zu\n", OpenHandleCount());
    return 0;
}
