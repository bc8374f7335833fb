#pragma once
// The settings of one run as one value: the start pause, time, thread priority, priority class, rhythm and
// thread count, the compact and auto-pin switches, the pin and the window's place. The same value goes
// to and from the settings store, the window's controls and the clone command line (eleven decimal
// integers). What is read from outside is checked: what cannot be read takes its default, what lies out of
// range is kept within it.
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

class TSettingsWrites;

// The initial values are the defaults: of a missing stored value, of an unreadable clone argument and of
// the restore-defaults command.
struct TRunSettings {
    Integer StartPause = 3; // seconds
    Integer Time = 20;      // seconds
    Integer Priority = 5;   // item index of the thread priority list
    Integer PriorClass = 3; // item index of the priority class list
    Integer Style = 0;      // item index of the rhythm list
    Integer Threads = 1;
    bool Compact = true;
    bool AutoPin = true;
    bool Pin = false;
    Integer X = 0; // screen position of the window (clone line only)
    Integer Y = 0;
    friend bool operator==(const TRunSettings &, const TRunSettings &) = default;
};

// What the values read are kept within: the item counts of the three lists at that moment, the thread
// maximum, and (for the clone line) the bounds of the monitor nearest to the window that takes the values.
struct TRunLimits {
    Integer PriorityCount = 0;
    Integer PriorClassCount = 0;
    Integer StyleCount = 0;
    Integer ThreadsMax = 1;
    TRect Monitor;
};

// 0 .. Count - 1; -1 (no item) for a list without items.
Integer ClampListIndex(Integer Index, Integer Count);

// --- Settings store ---

// The six run values of the settings key + SubKey, each kept within Limits; the two switches always come
// from the settings key itself. The pin and the place are not stored here.
TRunSettings ReadRunSettings(const QString &SubKey, const TRunLimits &Limits);
// The six run values to the settings key + SubKey, added to Writes.
void AddRunSettings(TSettingsWrites &Writes, const TRunSettings &S, const QString &SubKey);
// The six run values to the settings key + SubKey in one write; False when it fails.
bool WriteRunSettings(const TRunSettings &S, const QString &SubKey);

// --- Clone command line ---

inline constexpr qsizetype CloneParamsCount = 11;

// The eleven arguments: the numbers as signed decimal text, the switches as 1 or 0.
QStringList FormatCloneParams(const TRunSettings &S);

// False, and S untouched, unless Args holds exactly eleven arguments. Otherwise True with S filled: an
// unreadable number (anything but a decimal integer with an optional sign that fits 32 bits) takes its
// default; the list indices are clamped to their counts, the thread count to 1 .. ThreadsMax; a switch is
// on exactly when its text is "1"; X and Y are kept from before the monitor's left and top edges and from
// past 5 pixels before its right and bottom edges.
bool ReadCloneParams(const QStringList &Args, const TRunLimits &Limits, TRunSettings &S);

// --- The number edits ---

// The number typed into an edit: decimal digits with an optional sign, blanks around them allowed, within
// 64 bits; nothing for any other text.
std::optional<qint64> ReadEditNumber(QStringView Text);
// A pause or a time: the number when it is a 32-bit integer, else 0.
Integer EditSeconds(QStringView Text);
// A thread count: the number held to 1 .. ThreadsMax, 1 when there is none.
Integer EditThreads(QStringView Text, Integer ThreadsMax);
