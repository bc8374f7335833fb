#pragma once
// The run-time library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with the types
// d (signed decimal), u (unsigned decimal), x (upper-case hexadecimal) and s (string), and "%%" for a
// percent sign. Type letters ignore case. An index picks the argument and the following specifiers go
// on from there; extra arguments are ignored. Width pads with blanks (on the right after "-");
// precision gives the least number of digits of a number (zero-padded after the sign) and the most
// characters of a string. Numbers never use the locale.
// A bad specifier, an argument of the wrong type or a missing argument raises EConvertError. Format
// strings may come from outside (language files): widths, precisions and indices above
// MaxFormatNumber are rejected as bad specifiers, so no text can ask for an unbounded result.
#include "SysUtils.h"

#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <type_traits>

inline constexpr int MaxFormatNumber = 1024;

QString Format(const QString &Fmt, const QVariantList &Args);

// One argument as Format takes it: integers keep their width and signedness (32 or 64 bits),
// a char is a character, 8-bit strings are UTF-8; anything else is stored as QVariant holds it.
template <typename T>
QVariant FormatArg(const T &Value)
{
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(Value);
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char16_t>)
        return QVariant(QChar(Value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        if constexpr (sizeof(T) <= 4)
            return QVariant(int(Value));
        else
            return QVariant(qlonglong(Value));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) <= 4)
            return QVariant(uint(Value));
        else
            return QVariant(qulonglong(Value));
    } else if constexpr (std::is_convertible_v<const T &, const char *>)
        return QVariant(QString::fromUtf8(static_cast<const char *>(Value)));
    else
        return QVariant(Value);
}

template <typename... A>
QString Format(const QString &Fmt, const A &...Args)
{
    return Format(Fmt, QVariantList{FormatArg(Args)...});
}
