#pragma once
// What the benchmarks share: the one option of those that run in rounds, the median of their figures, the best
// of turns beside a peer, a ratio with its goal, and the processors a load can run on.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The middle of the figures (the mean of the two middle ones for an even count), 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The rounds of "Name [--rounds K]": Default without the option, 0 after printing the usage for anything else.
inline int RoundsArgument(int argc, char **argv, int Default, const char *Name)
{
    if (argc == 1)
        return Default;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0 && std::atoi(argv[2]) > 0)
        return std::atoi(argv[2]);
    std::fprintf(stderr, "usage: %s [--rounds K]\n", Name);
    return 0;
}

// The processors this process may run on (its affinity: taskset, a container's share), at least 1; a load of
// many threads can keep no more than these busy.
inline long UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

// The milliseconds one call of Run takes.
inline double MillisecondsOf(const std::function<void()> &Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best (least) milliseconds of Rounds runs of the library's work and of its peer's, the two taking turns so
// that both see the same load of the machine.
struct TBestOfTurns {
    double Library = 0;
    double Peer = 0;
    double Ratio() const { return Library / std::max(Peer, 1e-9); }
};
inline TBestOfTurns BestOfTurns(int Rounds, const std::function<void()> &Library, const std::function<void()> &Peer)
{
    TBestOfTurns best{1e300, 1e300};
    for (int r = 0; r < Rounds; ++r) {
        best.Library = std::min(best.Library, MillisecondsOf(Library));
        best.Peer = std::min(best.Peer, MillisecondsOf(Peer));
    }
    return best;
}

// "Name_ratio: R", and with a goal above 0 the goal beside it and whether the ratio meets it.
inline void PrintRatio(const std::string &Name, double Ratio, double Goal = 0)
{
    if (Goal > 0)
        std::printf("%s_ratio: %.2f (goal: at most %.2f, %s)\n", Name.c_str(), Ratio, Goal,
                    Ratio <= Goal ? "met" : "missed");
    else
        std::printf("%s_ratio: %.2f\n", Name.c_str(), Ratio);
}
