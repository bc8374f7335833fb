#pragma once
// Progress on the application's launcher entry (its taskbar or dock button), sent as the launcher-entry
// signal "Update" of com.canonical.Unity.LauncherEntry on the session bus, addressed to
// "application://" + QGuiApplication::desktopFileName() + ".desktop". Without a bus, or without a desktop
// file name, every operation quietly does nothing. There is one entry per application, so Wnd only keeps
// the callers' shape. Called on the user-interface thread only.
#include "WinTypes.h"

class QDBusConnection;

// Shows Completed of Total as a fraction from 0 to 1 (Completed is held inside 0 .. Total); a Total of 0
// or less has no fraction and removes the bar instead.
void TaskbarSetProgress(HWND Wnd, Integer Completed, Integer Total);
// Removes the bar; harmless when none is shown.
void TaskbarClearProgress(HWND Wnd);

// Sends the progress on Bus from now on; without this call the session bus is taken at the first use.
void CreateTaskbarList(const QDBusConnection &Bus);
// Forgets the bus: the next use takes the session bus again.
void ResetTaskbarList();
