#pragma once
// The window manager's frame around a top-level window, as the manager reports it on X (_NET_FRAME_EXTENTS).
// Qt reads a report only at the window's next configure event, so for a while after a window got or lost its
// frame Qt's frame of it can be another than the manager's, or none.
#include <QMargins>

#include <optional>

class QByteArray;
class QWidget;

// The frame the window manager last reported for Window, read from the X server now; nullopt without an X server
// or a report (a manager that makes none, a window it has not framed yet).
std::optional<QMargins> ReportedFrame(const QWidget *Window);

// True when a native event of a window (QWidget::nativeEvent) is its window manager reporting its frame.
bool IsFrameReport(const QByteArray &EventType, const void *Message);

// Asks the window manager to put Window's client area (the window without its frame) with its top-left corner at
// Place (_NET_MOVERESIZE_WINDOW). Unlike a configure request, this is taken also when the client area is to go
// where the frame's corner now lies, which some managers refuse as an old application's mistake. False without
// an X server or a manager that takes such requests.
bool MoveClientTo(const QWidget *Window, const QPoint &Place);
