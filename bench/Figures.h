#pragma once
// What the benchmarks share: the one option of those that run in rounds, the median of their figures and the
// processors a load can run on.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
