#include "zorUtilsLib_Place.h"

#include "WinMonitors.h"
#include "WinWindows.h"
#include "zorUni_LibSimple.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr Integer NoPosition = -2147483647;

// 0-based index of the first entry that begins with Key, or -1.
qsizetype FindEntryStart(const QString &Places, const QString &Key)
{
    if (Key.isEmpty())
        return -1;
    for (qsizetype start = 0; start <= Places.size();) {
        if (QStringView(Places).mid(start).startsWith(Key))
            return start;
        const qsizetype next = Places.indexOf(u';', start);
        if (next < 0)
            return -1;
        start = next + 1;
    }
    return -1;
}

// The text from From up to the next Stop, and From moved past it. A missing Stop ends the text
// at the end of Text when UpToEnd, else it makes From -1, which reads as nothing from then on.
QStringView TakeUntil(const QString &Text, qsizetype &From, char16_t Stop, bool UpToEnd = false)
{
    if (From < 0)
        return {};
    qsizetype at = Text.indexOf(QChar(Stop), From);
    if (at < 0) {
        if (!UpToEnd) {
            From = -1;
            return {};
        }
        at = Text.size();
    }
    const QStringView part = QStringView(Text).mid(From, at - From);
    From = at + 1;
    return part;
}

} // namespace

void ExtractNumPrefix(const QString &Text, Integer &Number, QString &Rest)
{
    Number = 0;
    Rest = Text;
    if (Text.size() <= 2 || Text[0] != u'#')
        return;
    const qsizetype second = Text.indexOf(u'#', 1);
    if (second < 0)
        return;
    Number = DecimalToIntDef(QStringView(Text).mid(1, second - 1), 0);
    Rest = Text.mid(second + 1);
}

QString AddNumPrefix(Integer Number, const QString &Text)
{
    return Number > 0 ? QStringLiteral("#%1#").arg(Number) + Text : Text;
}

QString MakePlaceKey(Integer MonitorNum, Integer Width, Integer Height)
{
    const QString key = QStringLiteral("%1x%2=").arg(Width).arg(Height);
    return MonitorNum > 0 ? QStringLiteral("%1:").arg(MonitorNum) + key : key;
}

void GetFormPlaceEntry(const QWidget *Form, bool IsMaximized, QString &Key, QString &Value)
{
    const QScreen *monitor = MonitorFromWindow(Form);
    if (!monitor)
        monitor = PrimaryMonitor();
    const TRect bounds = MonitorBoundsRect(monitor);
    Key = MakePlaceKey(MonitorNum(monitor), bounds.Width(), bounds.Height());
    // Without a form the bounds are empty, an entry that FindPlaceEntry does not use.
    // The frame's place as its window manager reports it: Qt's can be one of another time.
    const QRect place = Form ? QRect(GetWindowRect(Form).toQRect().topLeft(), Form->size()) : QRect(0, 0, 0, 0);
    if (IsMaximized)
        Value = QStringLiteral("M");
    else
        Value = QStringLiteral("Nl%1t%2w%3h%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
}

void SetPlaceEntry(QString &Places, const QString &Key, const QString &Value)
{
    const qsizetype start = FindEntryStart(Places, Key);
    if (start < 0) {
        if (!Places.isEmpty())
            Places += u';';
        Places += Key + Value;
        return;
    }
    const qsizetype valueStart = start + Key.size();
    const qsizetype next = Places.indexOf(u';', valueStart);
    const qsizetype valueEnd = next < 0 ? Places.size() : next;
    Places.replace(valueStart, valueEnd - valueStart, Value);
}

bool FindPlaceEntry(const QString &Places, Integer MonWidth, Integer MonHeight, Integer MonitorNum, bool &IsMaximized,
                    Integer &Left, Integer &Top, Integer &Width, Integer &Height)
{
    IsMaximized = false;
    const QString key = MakePlaceKey(MonitorNum, MonWidth, MonHeight);
    const qsizetype start = FindEntryStart(Places, key);
    if (start < 0)
        return false;
    const qsizetype valueStart = start + key.size();
    if (valueStart >= Places.size())
        return false;
    if (Places[valueStart] == u'M') {
        IsMaximized = true;
        return true;
    }
    if (Places[valueStart] != u'N')
        return false;
    // Past "N" and the "l" that follows it; a missing separator makes that number and the rest unreadable.
    qsizetype from = std::min(valueStart + 2, Places.size());
    Left = DecimalToIntDef(TakeUntil(Places, from, u't'), NoPosition);
    Top = DecimalToIntDef(TakeUntil(Places, from, u'w'), NoPosition);
    Width = DecimalToIntDef(TakeUntil(Places, from, u'h'), 0);
    Height = DecimalToIntDef(TakeUntil(Places, from, u';', true), 0);
    return Left > NoPosition && Top > NoPosition && Width > 0 && Height > 0;
}
