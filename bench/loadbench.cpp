// Load threads end to end, held against a bare pthread loop in the same run. Each round creates N suspended
// load threads on stacks of one arena, as the run control does, waits until every one of them sleeps at its
// start gate, releases them (the release is timed: one wake-up each), lets them burn for S seconds in an
// untimed run (their end tick never comes), clears the run flag and polls until every thread is reported
// ended (which the threads' watches do once the system has taken a thread down) and then until the process
// has none of them; the same with N bare threads, whose own last step is seen first. A third side is the
// least a stop can cost: a child process with N bare threads burning that simply exits, timed from its exit
// call until it has been reaped. Both sides poll at the run control's pace by default, since a poller that runs
// ahead of the load and never pauses slows the teardown it watches. The rounds alternate which side goes
// first, each after a pause in which the system finishes freeing the last side's threads. The figures are
// the medians of the rounds, each with its ratio to the bare loop; no ratio is printed where a figure is below
// its resolution: the clock's for the timed release, the pause between two polls for the ends seen by
// polling. The releasing thread runs ahead of the load where the rights allow, as the window's thread does.
//   loadbench --threads N --seconds S --rhythm R [--priority I] [--rounds K] [--poll-ms P]
#include "BareThreads.h"
#include "Figures.h"
#include "SysUtils.h"
#include "Thread.h"
#include "VorplexRunControl.h"
#include "VorplexStressThread.h"
#include "WinHandle.h"
#include "WinProcess.h"
#include "WinTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
    DWORD PollMs = StopPollPauseMs; // the pause between two polls of the ends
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
        } else if (name == "--poll-ms" && ParseNumber(text, 1, 1000, value) && value == int(value)) {
            options.PollMs = DWORD(value);
        } else {
            return false;
        }
    }
    return haveThreads && haveSeconds && haveRhythm;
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
    double CreateUs = 0;    // per thread
    double ReleaseUs = 0;   // per thread, the releaser ahead when it can be
    double EndedMs = 0;     // from the flag cleared until every thread is seen ended: load threads by their watches,
                            // bare ones by their own last step
    double GoneMs = 0;      // from the flag cleared until the process has no more of the threads
    bool AllAtGates = true; // every thread slept at its gate when the release began
    // Load threads only:
    std::string CreationError;
    double BusyCores = 0, OthersBusyCores = 0, CpuSeconds = 0;
    double RssKiBPerThread = 0;
};

// True when every thread of the process but the calling one sleeps: the load and bare threads do nothing else
// before their gate opens.
bool AllOthersSleep()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    const std::string self = std::to_string(gettid());
    bool sleeping = true;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.' || self == task->d_name)
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + task->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t name = line.rfind(')'); // the state follows the thread's name, which may hold anything
        if (stat && (name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'S')) {
            sleeping = false;
            break;
        }
    }
    closedir(tasks);
    return sleeping;
}

// Waits until every thread but this one sleeps at its gate; false after a minute without.
bool WaitUntilAllAtTheirGates()
{
    const TClock::time_point start = TClock::now();
    while (!AllOthersSleep())
        if (SecondsSince(start) > 60)
            return false;
        else
            TBareThreads::Nap();
    return true;
}

// The smallest step the benchmark's clock shows between two readings, in microseconds.
double ClockResolutionUs()
{
    timespec res{};
    clock_getres(CLOCK_MONOTONIC, &res);
    double step = 1e300;
    for (int i = 0; i < 1000; ++i) {
        const TClock::time_point a = TClock::now();
        TClock::time_point b = TClock::now();
        while (b == a)
            b = TClock::now();
        step = std::min(step, std::chrono::duration<double, std::micro>(b - a).count());
    }
    return std::max(step, res.tv_sec * 1e6 + res.tv_nsec / 1e3);
}

// Polls until the process is back to Baseline threads.
void WaitUntilGone(long Baseline, DWORD PollMs)
{
    while (ProcessThreadCount() > Baseline)
        Sleep(PollMs);
}

// The system frees much of an ended thread in the background after it is gone; a pause before the next side
// keeps that work out of its figures.
void Settle() { Sleep(1000); }

void Burn(double Seconds)
{
    const TClock::time_point start = TClock::now();
    while (SecondsSince(start) < Seconds)
        Sleep(10);
}

TRound RunLoadThreads(const TOptions &options, long baselineThreads)
{
    TRound r;
    const long baselineKiB = ProcStatusField("VmRSS");
    const TRunFlag isRunEmulation = MakeRunFlag(true);
    const TThreadStackArena stacks(size_t(options.Threads));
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
                new TStressThread(isRunEmulation, ThreadPriorityTable[options.PriorityIndex], options.PriorityIndex,
                                  TStressStyle(options.Rhythm), startTick, untimed, stacks.Stack(size_t(i)));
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
        isRunEmulation->store(false, std::memory_order_relaxed);

    r.AllAtGates = WaitUntilAllAtTheirGates();
    const double cpuStart = CpuSeconds();
    const double machineStart = MachineBusySeconds();
    const TClock::time_point releaseStart = TClock::now();
    for (TStressThread *thread : threads)
        thread->Resume();
    const double releaseSeconds = SecondsSince(releaseStart);
    if (r.CreationError.empty()) {
        Burn(options.Seconds);
        r.RssKiBPerThread = r.Created ? double(ProcStatusField("VmRSS") - baselineKiB) / double(r.Created) : 0;
    }
    const double runSeconds = SecondsSince(releaseStart);
    r.CpuSeconds = CpuSeconds() - cpuStart;
    r.OthersBusyCores = std::max(0.0, MachineBusySeconds() - machineStart - r.CpuSeconds) / runSeconds;
    r.BusyCores = r.CpuSeconds / runSeconds;

    const TClock::time_point stopStart = TClock::now();
    isRunEmulation->store(false, std::memory_order_relaxed);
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
            Sleep(options.PollMs);
    }
    r.EndedMs = SecondsSince(stopStart) * 1000;
    WaitUntilGone(baselineThreads, options.PollMs);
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
    r.AllAtGates = WaitUntilAllAtTheirGates();
    const TClock::time_point releaseStart = TClock::now();
    bare.ReleaseAll();
    r.ReleaseUs = r.Created ? SecondsSince(releaseStart) * 1e6 / double(r.Created) : 0;
    Burn(options.Seconds);
    const TClock::time_point stopStart = TClock::now();
    bare.Stop();
    while (!bare.AllEnded())
        Sleep(options.PollMs);
    r.EndedMs = SecondsSince(stopStart) * 1000;
    WaitUntilGone(baselineThreads, options.PollMs);
    r.GoneMs = SecondsSince(stopStart) * 1000;
    return r;
}

// The scheduling of the calling thread: a forked child's thread starts at the normal level.
struct TSchedLevel {
    int Policy = SCHED_OTHER;
    sched_param Param{};
    int Nice = 0;
};

TSchedLevel OwnSchedLevel()
{
    TSchedLevel level;
    level.Policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    sched_getparam(0, &level.Param);
    level.Nice = getpriority(PRIO_PROCESS, 0);
    return level;
}

void SetOwnSchedLevel(const TSchedLevel &level)
{
    if (level.Policy == SCHED_RR || level.Policy == SCHED_FIFO)
        sched_setscheduler(0, level.Policy, &level.Param);
    else
        setpriority(PRIO_PROCESS, 0, level.Nice);
}

// A child process with the bare threads, released and burning for the run's seconds, then ended by its own
// exit: the milliseconds from that call until the child is reaped, every thread of it gone; -1 when the child
// could not be made.
double RunBareExit(const TOptions &options)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const TSchedLevel releaser = OwnSchedLevel();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        TBareThreads *bare = new TBareThreads(options.Threads); // the exit takes its threads, never its destructor
        WaitUntilAllAtTheirGates();
        // The child's own thread runs at the releaser's level, ahead of its threads where the rights allow, so that
        // it releases them and wakes from its burn in time, as the releaser does; the threads keep the level they
        // were made with. A lower level left it a share of one among thousands.
        SetOwnSchedLevel(releaser);
        bare->ReleaseAll();
        Burn(options.Seconds);
        const double exitAt = std::chrono::duration<double>(TClock::now().time_since_epoch()).count();
        if (write(pipeEnds[1], &exitAt, sizeof exitAt) != sizeof exitAt)
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    double exitAt = 0;
    const bool told = child > 0 && read(pipeEnds[0], &exitAt, sizeof exitAt) == sizeof exitAt;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!told)
        return -1;
    return (std::chrono::duration<double>(TClock::now().time_since_epoch()).count() - exitAt) * 1000;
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

// Figures in units of unitUs microseconds; a ratio only where both are at least resolutionUs.
void PrintPair(const char *name, const char *format, double load, double bare, double unitUs, double resolutionUs)
{
    std::printf("%s: ", name);
    std::printf(format, load);
    std::printf("\nbare_%s: ", name);
    std::printf(format, bare);
    if (std::min(load, bare) * unitUs < resolutionUs)
        std::printf("\n%s_ratio: none (a figure below its resolution)\n", name);
    else
        std::printf("\n%s_ratio: %.2f\n", name, load / bare);
}

bool AllAtGates(const std::vector<TRound> &rounds)
{
    return std::all_of(rounds.begin(), rounds.end(), [](const TRound &r) { return r.AllAtGates; });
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
    const long cores = UsableProcessors();
    const TOwnThreadsAhead releaserAhead;
    const long baselineThreads = ProcessThreadCount();
    std::vector<TRound> load, bare;
    std::vector<double> bareExitMs;
    for (int round = 0; round < options.Rounds; ++round) {
        if (round % 2 == 1) {
            bare.push_back(RunBareThreads(options, baselineThreads));
            Settle();
            bareExitMs.push_back(RunBareExit(options));
            Settle();
        }
        load.push_back(RunLoadThreads(options, baselineThreads));
        if (!load.back().CreationError.empty())
            break;
        if (round % 2 == 0) {
            Settle();
            bareExitMs.push_back(RunBareExit(options));
            Settle();
            bare.push_back(RunBareThreads(options, baselineThreads));
        }
        Settle();
    }

    const TRound &first = load.front();
    std::printf("threads_requested: %ld\n", options.Threads);
    std::printf("threads_created: %ld\n", first.Created);
    if (!first.CreationError.empty())
        std::printf("creation_error: %s\n", first.CreationError.c_str());
    std::printf("cores: %ld\n", cores);
    std::printf("rounds: %zu (medians)\n", load.size());
    std::printf("releaser: %s\n", ReleaserLevel());
    const double resolutionUs = ClockResolutionUs();
    const double pollUs = std::max(resolutionUs, options.PollMs * 1e3);
    std::printf("clock_resolution_us: %.3f\n", resolutionUs);
    std::printf("poll_resolution_us: %.0f (the ends are seen by polls this far apart)\n", pollUs);
    std::printf("released_at_their_gates: %s\n",
                AllAtGates(load) && AllAtGates(bare) ? "every thread, every round" : "not all (a minute passed)");
    PrintPair("create_us_per_thread", "%.1f", MedianOf(load, &TRound::CreateUs), MedianOf(bare, &TRound::CreateUs), 1,
              resolutionUs);
    PrintPair("release_us_per_thread", "%.2f", MedianOf(load, &TRound::ReleaseUs), MedianOf(bare, &TRound::ReleaseUs),
              1, resolutionUs);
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
    // A load thread counts as ended once the system has taken it down, a bare thread at its own last step: the
    // ends are held against each other only once both are gone.
    std::printf("flag_to_ended_ms: %.1f\n", MedianOf(load, &TRound::EndedMs));
    std::printf("bare_flag_to_last_step_ms: %.1f\n", MedianOf(bare, &TRound::EndedMs));
    PrintPair("flag_to_gone_ms", "%.1f", MedianOf(load, &TRound::GoneMs), MedianOf(bare, &TRound::GoneMs), 1000,
              pollUs);
    // The least a stop of as many threads can cost; no ratio when a child could not be made.
    const bool allExited = !bareExitMs.empty() && *std::min_element(bareExitMs.begin(), bareExitMs.end()) >= 0;
    const double exitMs = allExited ? Median(bareExitMs) : -1;
    std::printf("bare_exit_to_reaped_ms: %.1f\n", exitMs);
    if (exitMs > 0 && first.CreationError.empty())
        std::printf("flag_to_gone_vs_bare_exit_ratio: %.2f\n", MedianOf(load, &TRound::GoneMs) / exitMs);
    std::printf("open_handles_left: %zu\n", OpenHandleCount());
    return 0;
}
