/*
 * Converts TCloneParams to the eleven command-line strings and back, in one fixed argument order.
 * ReadCloneParams falls back on TCloneParams' defaults where DecimalToIntDef cannot read a number.
 * It then keeps list indices, the thread count and the window position within TCloneLimits.
 */
#include "VorplexMain_CloneParams.h"

#include "zorUni_LibSimple.h"

#include <algorithm>

namespace {

// The monitor's edge wins over the limit 5 pixels before its far edge when the monitor is that narrow.
Integer KeepOnMonitor(Integer V, Integer NearEdge, Integer FarEdge)
{
    // Example with a monitor from 0 to 1920: -10 becomes 0, 2000 becomes 1915, 800 stays. The
    // 64-bit subtraction keeps FarEdge - 5 from overflowing Integer.
    if (V < NearEdge)
        return NearEdge;
    return Integer(std::min<Int64>(V, Int64(FarEdge) - 5));
}

} // namespace

Integer ClampListIndex(Integer Index, Integer Count)
{
    // An empty list has no valid index at all; -1 is returned in place of clamping to the invalid
    // range 0 .. -1.
    if (Count < 1)
        return -1;
    return std::clamp(Index, 0, Count - 1);
}

QStringList FormatCloneParams(const TCloneParams &P)
{
    const auto Switch = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {QString::number(P.StartPause), QString::number(P.Time),    QString::number(P.Priority),
            QString::number(P.PriorClass), QString::number(P.Style),   QString::number(P.Threads),
            Switch(P.Compact),             Switch(P.AutoPin),          Switch(P.Pin),
            QString::number(P.X),          QString::number(P.Y)};
}

bool ReadCloneParams(const QStringList &Args, const TCloneLimits &Limits, TCloneParams &P)
{
    if (Args.size() != CloneParamsCount)
        return false;
    const TCloneParams Defaults;
    // Only the exact text "1" turns a switch on: "true", " 1" or "01" all read as off.
    const auto IsOn = [](const QString &S) { return S == u"1"; };
    P.StartPause = DecimalToIntDef(Args[0], Defaults.StartPause);
    P.Time = DecimalToIntDef(Args[1], Defaults.Time);
    P.Priority = ClampListIndex(DecimalToIntDef(Args[2], Defaults.Priority), Limits.PriorityCount);
    P.PriorClass = ClampListIndex(DecimalToIntDef(Args[3], Defaults.PriorClass), Limits.PriorClassCount);
    P.Style = ClampListIndex(DecimalToIntDef(Args[4], Defaults.Style), Limits.StyleCount);
    // The upper bound is kept at least 1, since std::clamp needs low <= high; with ThreadsMax 0,
    // any value becomes 1.
    P.Threads = std::clamp(DecimalToIntDef(Args[5], Defaults.Threads), 1, std::max(Limits.ThreadsMax, 1));
    P.Compact = IsOn(Args[6]);
    P.AutoPin = IsOn(Args[7]);
    P.Pin = IsOn(Args[8]);
    P.X = KeepOnMonitor(DecimalToIntDef(Args[9], Defaults.X), Limits.Monitor.Left, Limits.Monitor.Right);
    P.Y = KeepOnMonitor(DecimalToIntDef(Args[10], Defaults.Y), Limits.Monitor.Top, Limits.Monitor.Bottom);
    return true;
}
