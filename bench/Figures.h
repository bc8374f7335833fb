#pragma once
// What the benchmarks that run in rounds share: their one option and the median of their figures.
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
