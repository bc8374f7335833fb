// The small modal windows' common base: font, size and place.
#include "VorplexDialog.h"

#include "Graphics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

TVorplexDialog::TVorplexDialog(QWidget *Owner, int ClientWidth, int ClientHeight, Qt::WindowFlags Flags)
    : QDialog(Owner, Flags)
{
    setFont(TFont().QtFont());
    resize(ClientWidth, ClientHeight);
    // Centred on the primary screen; without one the window keeps the place Qt gives it.
    if (const QScreen *Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
    // An application-wide filter sees key presses before the focused control does; the destructor
    // removes it.
    qApp->installEventFilter(this);
}

TVorplexDialog::~TVorplexDialog() { qApp->removeEventFilter(this); }

bool TVorplexDialog::eventFilter(QObject *Watched, QEvent *E)
{
    if (E->type() == QEvent::KeyPress) {
        const auto *W = qobject_cast<QWidget *>(Watched);
        // Only keys aimed at widgets of this window count, and a true KeyDown swallows the event.
        if (W && W->window() == this && KeyDown(static_cast<QKeyEvent *>(E)->key()))
            return true;
    }
    return QDialog::eventFilter(Watched, E);
}
