#pragma once
// The application's own connection to its X server, for what Qt does not tell (the platform's sources only).
#include <QGuiApplication>

#include <xcb/xcb.h>

// nullptr when the application runs on no X server, or its connection broke.
inline xcb_connection_t *XServerConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}
