#pragma once
// What the desktop knows about the applications that open files.
#include <QString>

#include <functional>

class QObject;

// Asks the desktop's type lookup, in a process of its own, whether any application opens files of FileName's
// type; the caller's thread goes on meanwhile. Answer gets False only when the lookup answers that none does;
// when it names one, cannot be asked or takes more than a few seconds, True, and the opener itself decides.
// Answer runs from the calling thread's event loop, once, and never once Context has gone.
void AskDesktopHasApplicationFor(const QString &FileName, QObject *Context, std::function<void(bool)> Answer);
