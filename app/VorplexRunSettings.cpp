// The run settings read, checked and written: settings store, clone line, number edits.
#include "VorplexRunSettings.h"

#include "VorplexSettings.h"
#include "zorUni_LibSimple.h"

#include <algorithm>
#include <limits>

namespace {

// Chooses which limits KeepInRange applies to a value; rrNone leaves the value as it was read.
enum TRunRange : Byte { rrNone, rrPriorityList, rrClassList, rrStyleList, rrThreads };

// The six run values in the order of the store's writes and of the clone line, with their names in the store.
struct TRunValue {
    QStringView StoreName;
    Integer TRunSettings::*Field;
    TRunRange Range;
};
// ReadCloneParams takes clone arguments 0 to 5 by position in this order, and FormatCloneParams
// writes them in the same order, so a change here moves both.
constexpr TRunValue RunValues[] = {
    {u"PauseBefore", &TRunSettings::StartPause, rrNone},    {u"Time", &TRunSettings::Time, rrNone},
    {u"Priority", &TRunSettings::Priority, rrPriorityList}, {u"ClassPriority", &TRunSettings::PriorClass, rrClassList},
    {u"Rhythm", &TRunSettings::Style, rrStyleList},         {u"Threads", &TRunSettings::Threads, rrThreads},
};

// The two switches of the settings key; the pin is not stored.
struct TRunSwitch {
    QStringView StoreName;
    bool TRunSettings::*Field;
};
constexpr TRunSwitch RunSwitches[] = {{u"Compact", &TRunSettings::Compact}, {u"AutoPin", &TRunSettings::AutoPin}};

// The list ranges go through ClampListIndex, so an empty list gives -1. Threads are held to
// 1..ThreadsMax, and a ThreadsMax below 1 counts as 1: with ThreadsMax 0, a value of 50 becomes 1.
Integer KeepInRange(TRunRange Range, Integer Value, const TRunLimits &Limits)
{
    switch (Range) {
    case rrNone:
        return Value;
    case rrPriorityList:
        return ClampListIndex(Value, Limits.PriorityCount);
    case rrClassList:
        return ClampListIndex(Value, Limits.PriorClassCount);
    case rrStyleList:
        return ClampListIndex(Value, Limits.StyleCount);
    case rrThreads:
        return std::clamp(Value, 1, std::max(Limits.ThreadsMax, 1));
    }
    // Reached only for a Range outside the named members.
    return Value;
}

// The monitor's edge wins over the limit 5 pixels before its far edge when the monitor is that narrow.
Integer KeepOnMonitor(Integer V, Integer NearEdge, Integer FarEdge)
{
    if (V < NearEdge)
        return NearEdge;
    // Int64 keeps FarEdge - 5 from overflowing. With edges 0 and 1920, a value of 2000 becomes
    // 1915.
    return Integer(std::min<Int64>(V, Int64(FarEdge) - 5));
}

QString Switch(bool On) { return On ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// Count 0 gives -1, meaning no item. With Count 3, index 7 becomes 2 and index -4 becomes 0.
Integer ClampListIndex(Integer Index, Integer Count)
{
    if (Count < 1)
        return -1;
    return std::clamp(Index, 0, Count - 1);
}

TRunSettings ReadRunSettings(const QString &SubKey, const TRunLimits &Limits)
{
    // A value missing from the store takes its default, which still passes through KeepInRange.
    const TRunSettings Defaults;
    TRunSettings S;
    for (const TRunValue &V : RunValues)
        S.*V.Field = KeepInRange(V.Range, ReadSettingInt(V.StoreName.toString(), Defaults.*V.Field, SubKey), Limits);
    // On when the value's lowest byte is not 0.
    for (const TRunSwitch &W : RunSwitches)
        S.*W.Field = (ReadSettingInt(W.StoreName.toString(), Defaults.*W.Field ? 1 : 0) & 0xFF) != 0;
    return S;
}

// Only queues the six values; the switches are not written, and nothing is stored until Commit.
void AddRunSettings(TSettingsWrites &Writes, const TRunSettings &S, const QString &SubKey)
{
    for (const TRunValue &V : RunValues)
        Writes.WriteInt(V.StoreName.toString(), S.*V.Field, SubKey);
}

bool WriteRunSettings(const TRunSettings &S, const QString &SubKey)
{
    TSettingsWrites Writes;
    AddRunSettings(Writes, S, SubKey);
    return Writes.Commit();
}

QStringList FormatCloneParams(const TRunSettings &S)
{
    // The clone line has the six values, then Compact, AutoPin and Pin as "1" or "0", then X and
    // Y.
    QStringList Args;
    for (const TRunValue &V : RunValues)
        Args << QString::number(S.*V.Field);
    Args << Switch(S.Compact) << Switch(S.AutoPin) << Switch(S.Pin) << QString::number(S.X) << QString::number(S.Y);
    return Args;
}

bool ReadCloneParams(const QStringList &Args, const TRunLimits &Limits, TRunSettings &S)
{
    // A line of any other length is refused as a whole and leaves S untouched.
    if (Args.size() != CloneParamsCount)
        return false;
    const TRunSettings Defaults;
    qsizetype i = 0;
    for (const TRunValue &V : RunValues) {
        S.*V.Field = KeepInRange(V.Range, DecimalToIntDef(Args[i], Defaults.*V.Field), Limits);
        ++i;
    }
    // Only an exact "1" is on, which is stricter than the store's lowest-byte rule.
    const auto IsOn = [](const QString &A) { return A == u"1"; };
    S.Compact = IsOn(Args[6]);
    S.AutoPin = IsOn(Args[7]);
    S.Pin = IsOn(Args[8]);
    S.X = KeepOnMonitor(DecimalToIntDef(Args[9], Defaults.X), Limits.Monitor.Left, Limits.Monitor.Right);
    S.Y = KeepOnMonitor(DecimalToIntDef(Args[10], Defaults.Y), Limits.Monitor.Top, Limits.Monitor.Bottom);
    return true;
}

// Accepts one optional sign followed by digits only, after trimming. The check runs before the
// multiply, so "9223372036854775807" is read but one more is refused, and so is
// "-9223372036854775808".
std::optional<qint64> ReadEditNumber(QStringView Text)
{
    const QStringView T = Text.trimmed();
    qsizetype i = 0;
    const bool Negative = !T.isEmpty() && T[0] == u'-';
    if (!T.isEmpty() && (T[0] == u'-' || T[0] == u'+'))
        ++i;
    // An empty text or a bare sign is unreadable.
    if (i == T.size())
        return std::nullopt;
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    qint64 N = 0;
    for (; i < T.size(); ++i) {
        const char16_t c = T[i].unicode();
        if (c < u'0' || c > u'9' || N > (Max - (c - u'0')) / 10)
            return std::nullopt;
        N = N * 10 + (c - u'0');
    }
    return Negative ? -N : N;
}

Integer EditSeconds(QStringView Text)
{
    const std::optional<qint64> N = ReadEditNumber(Text);
    // A number that is unreadable or outside the Integer range gives 0 rather than being clamped.
    return N && *N >= std::numeric_limits<Integer>::min() && *N <= std::numeric_limits<Integer>::max() ? Integer(*N)
                                                                                                       : 0;
}

Integer EditThreads(QStringView Text, Integer ThreadsMax)
{
    // An unreadable text counts as 1, then the clamp applies: "-5" gives 1, and "99999" with
    // ThreadsMax 1000 gives 1000.
    return Integer(std::clamp<qint64>(ReadEditNumber(Text).value_or(1), 1, std::max(ThreadsMax, 1)));
}
