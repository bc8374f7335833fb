#pragma once
// QTest remembers the buttons it pressed and when it pressed last: a test that ends with a button down leaves it down
// for the next one, whose first press at the same place then comes as a double click.
#include <QTest>
#include <QWidget>

inline void ReleaseTestButtons()
{
    QWidget Sink;
    for (const Qt::MouseButton B : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseRelease(&Sink, B);
}
