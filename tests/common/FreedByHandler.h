#pragma once
// Controls whose handler frees them: each case arms a handler that deletes its sender and drives the control
// there. The control must be gone afterwards, and nothing may touch it after (AddressSanitizer tells).
#include "ControlEvents.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

inline void FreeSender(QObject *Sender) { delete Sender; }
inline void FreeMouseSender(QWidget *Sender, TMouseButton, TShiftState, Integer, Integer) { delete Sender; }

template <class T>
struct TFreeCase {
    const char *name;
    std::function<void(T &)> arm; // sets the handler that frees the control
    std::function<void(T *)> act; // drives the control to it
};

// Each case on a control of its own from Make; After puts the mouse back between the cases.
template <class T, size_t N>
void ExpectEachHandlerMayFree(const TFreeCase<T> (&Cases)[N], const std::function<T *()> &Make,
                              const std::function<void()> &After)
{
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.name);
        T *control = Make();
        const QPointer<T> alive(control);
        c.arm(*control);
        c.act(control);
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
        After();
    }
}
