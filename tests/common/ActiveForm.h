#pragma once
// Shows a form and waits until the window system has made it the active window.
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

inline bool Activate(QWidget &Form)
{
    Form.show();
    Form.activateWindow();
    return QTest::qWaitFor([&Form] { return QGuiApplication::focusWindow() == Form.windowHandle(); });
}
