// Prints what the case-insensitive text routines cost per code unit; they go through the case tables
// one code unit at a time and should stay within a few nanoseconds.
#include "zorUni_LibArrStr.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

void measure(const char *name, qsizetype unitsPerCall, const std::function<Integer()> &call)
{
    call(); // builds the tables outside the measurement
    const int calls = 2000;
    volatile Integer sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        sink = sink + call();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%-22s %8.2f ns per code unit\n", name, elapsed.count() / (double(calls) * double(unitsPerCall)));
}

} // namespace

int main()
{
    QString text;
    while (text.size() < 4096)
        text += QStringLiteral("Der schnelle braune Fuchs springt über den faulen Hund; СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ БУЛОК. ");
    const QString upper = text.toUpper();
    const QByteArray ansi = text.toLatin1();
    const QByteArray ansiUpper = upper.toLatin1();

    measure("EqualNoCaseW", text.size(), [&] { return Integer(EqualNoCaseW(text, upper)); });
    measure("EqualNoCaseA", ansi.size(), [&] { return Integer(EqualNoCaseA(ansi, ansiUpper)); });
    measure("PosInRangeW no case", text.size(),
            [&] { return PosInRangeW(QStringLiteral("xyz"), upper, 1, Integer(upper.size()), false); });
    measure("PosNoCaseFromA", ansi.size(), [&] { return PosNoCaseFromA("xyz", ansiUpper, 1); });
    measure("CountNoCaseW", text.size(), [&] { return CountNoCaseW(QStringLiteral("fuchs"), upper); });
    return 0;
}
