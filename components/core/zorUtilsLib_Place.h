#pragma once
// The window placement string: one entry per monitor size (and monitor number) with a window's
// normal bounds or a mark that it was maximised, e.g.
//     #1#1920x1080=Nl100t80w493h340;1:1280x1024=Nl-1200t10w493h340
// Text = ["#" Number "#"] Entry {";" Entry}; Entry = [MonitorNum ":"] Width "x" Height "=" Value;
// Value = "M" | "Nl" Left "t" Top "w" Width "h" Height. The text comes from the settings store,
// so any text is accepted: what cannot be read gives defaults, never a failure.
#include "WinTypes.h"

#include <QString>

class QWidget;

// Splits off the "#" Number "#" prefix: Number 0 and Rest = Text when there is none; Number 0
// when the prefix holds no number.
void ExtractNumPrefix(const QString &Text, Integer &Number, QString &Rest);

// "#" Number "#" + Text for a Number above 0, else Text.
QString AddNumPrefix(Integer Number, const QString &Text);

QString MakePlaceKey(Integer MonitorNum, Integer Width, Integer Height);

// The key of the form's monitor (nearest to it; the primary one without a form) and the value of
// its bounds (Left and Top are x() and y(): the frame's position, which move() restores), or "M".
void GetFormPlaceEntry(const QWidget *Form, bool IsMaximized, QString &Key, QString &Value);

// Replaces the value of the first entry with that key, or appends the entry. Places is the text
// without the prefix, as for FindPlaceEntry.
void SetPlaceEntry(QString &Places, const QString &Key, const QString &Value);

// True when the monitor's entry is "M" (IsMaximized True, bounds untouched) or holds bounds with
// Left and Top above -2147483647 and Width and Height above 0. Bounds that cannot be read become
// -2147483647 (Left, Top) and 0 (Width, Height); they are returned even when not usable.
bool FindPlaceEntry(const QString &Places, Integer MonWidth, Integer MonHeight, Integer MonitorNum, bool &IsMaximized,
                    Integer &Left, Integer &Top, Integer &Width, Integer &Height);
