#include "VorplexMain_CloneParams.h"

#include <algorithm>
#include <limits>

namespace {

Integer NumberOrDefault(const QString &S, Integer Default)
{
    Integer Value;
    return TryDecimalToInt(S, Value) ? Value : Default;
}

// The monitor's edge wins over the limit 5 pixels before its far edge when the monitor is that narrow.
Integer KeepOnMonitor(Integer V, Integer NearEdge, Integer FarEdge)
{
    if (V < NearEdge)
        return NearEdge;
    return Integer(std::min<Int64>(V, Int64(FarEdge) - 5));
}

} // namespace

bool TryDecimalToInt(QStringView S, Integer &Value)
{
    qsizetype i = 0;
    const bool negative = !S.isEmpty() && S[0] == u'-';
    if (!S.isEmpty() && (S[0] == u'-' || S[0] == u'+'))
        ++i;
    if (i == S.size())
        return false;
    const Int64 limit = negative ? -Int64(std::numeric_limits<Integer>::min()) : std::numeric_limits<Integer>::max();
    Int64 n = 0;
    for (; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        if (n > limit)
            return false;
    }
    Value = Integer(negative ? -n : n);
    return true;
}

Integer ClampListIndex(Integer Index, Integer Count)
{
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
    const auto IsOn = [](const QString &S) { return S == u"1"; };
    P.StartPause = NumberOrDefault(Args[0], Defaults.StartPause);
    P.Time = NumberOrDefault(Args[1], Defaults.Time);
    P.Priority = ClampListIndex(NumberOrDefault(Args[2], Defaults.Priority), Limits.PriorityCount);
    P.PriorClass = ClampListIndex(NumberOrDefault(Args[3], Defaults.PriorClass), Limits.PriorClassCount);
    P.Style = ClampListIndex(NumberOrDefault(Args[4], Defaults.Style), Limits.StyleCount);
    P.Threads = std::clamp(NumberOrDefault(Args[5], Defaults.Threads), 1, std::max(Limits.ThreadsMax, 1));
    P.Compact = IsOn(Args[6]);
    P.AutoPin = IsOn(Args[7]);
    P.Pin = IsOn(Args[8]);
    P.X = KeepOnMonitor(NumberOrDefault(Args[9], Defaults.X), Limits.Monitor.Left, Limits.Monitor.Right);
    P.Y = KeepOnMonitor(NumberOrDefault(Args[10], Defaults.Y), Limits.Monitor.Top, Limits.Monitor.Bottom);
    return true;
}
