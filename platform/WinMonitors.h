#pragma once
// Monitors are the application's screens (QScreen), numbered by their place in
// QGuiApplication::screens(); the first is the primary monitor. The work area is availableGeometry().
#include "WinGeometry.h"

#include <QList>

class QScreen;
class QWidget;

// The nearest-monitor rule over monitor rectangles: the one that holds the point, else the one
// nearest to it; for a rectangle, the one it overlaps most, else the nearest. The first of equals
// wins. -1 for an empty list.
int NearestRectToPoint(const QList<TRect> &monitors, const TPoint &p);
int NearestRectToRect(const QList<TRect> &monitors, const TRect &r);

// The monitor by that rule; nullptr when there is no screen (and for a null window).
QScreen *MonitorFromPoint(const TPoint &p);
QScreen *MonitorFromRect(const TRect &r);
QScreen *MonitorFromWindow(const QWidget *w);
QScreen *PrimaryMonitor();

// The monitor's place in the list; -1 when it is not (or no longer) a monitor.
Integer MonitorNum(const QScreen *screen);
TRect MonitorBoundsRect(const QScreen *screen);
TRect MonitorWorkareaRect(const QScreen *screen);
