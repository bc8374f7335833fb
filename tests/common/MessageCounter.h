#pragma once
// A widget that counts the window messages it receives, by message, and takes them.
#include "WinMessages.h"

#include <QEvent>
#include <QWidget>

#include <map>

template <class TBase = QWidget>
class TMessageCounter : public TBase {
public:
    using TBase::TBase;
    std::map<UINT, int> Count;

protected:
    bool event(QEvent *e) override
    {
        if (TMessageEvent *m = AsMessage(e)) {
            ++Count[m->Msg()];
            return true;
        }
        return TBase::event(e);
    }
};
