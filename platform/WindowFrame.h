#pragma once
// A top-level window on X as its server and window manager report it: the frame around it (_NET_FRAME_EXTENTS) and
// the place it is shown at. Qt reads a frame report only at the window's next configure event, so for a while after
// a window got or lost its frame Qt's frame of it can be another than the manager's, or none; and a place that the
// window asks for shows only once the manager got to it.
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QByteArray;
class QWidget;

// The frame the window manager last reported for Window, read from the X server now; nullopt without an X server
// or a report (a manager that makes none, a window it has not framed yet).
std::optional<QMargins> ReportedFrame(const QWidget *Window);

// Window with the frame around it: the frame its window manager last reported, none for a frameless window, Qt's
// frame where no manager reports one.
QRect FrameGeometry(const QWidget *Window);

// True when a native event of a window (QWidget::nativeEvent) is its window manager reporting its frame.
bool IsFrameReport(const QByteArray &EventType, const void *Message);

// Asks the window manager to put Window's client area (the window without its frame) with its top-left corner at
// Place, in the server's pixels (_NET_MOVERESIZE_WINDOW). Unlike a configure request, this is taken also when the
// client area is to go where the frame's corner now lies, which some managers refuse as an old application's
// mistake. False without an X server or a manager that takes such requests.
bool MoveClientTo(const QWidget *Window, const QPoint &Place);

// True when Window lives on an X server, which reports its places later than they are asked for, in native
// events that ReportedPlace reads.
bool ReportsPlaces(const QWidget *Window);

// The place of Window's client area on the screen that a native event of it reports (the server's notice that
// the window was configured); nullopt for any other event.
std::optional<QRect> ReportedPlace(const QWidget *Window, const QByteArray &EventType, const void *Message);

// The top-left corner of Window's client area on the screen in the server's own pixels, which a window that Qt
// scales can only come a pixel near to through its place in Qt's pixels; nullopt without an X server.
std::optional<QPoint> ServerClientPlace(const QWidget *Window);
