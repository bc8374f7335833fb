#pragma once
#include <QString>

#include <functional>

// The message of the E that Action throws; "(no error)" when it throws none.
template <class E>
QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const E &Error) {
        return Error.Message();
    }
    return QStringLiteral("(no error)");
}
