#pragma once
// A mark-up piece's format as text, for the tests of the format and of the parser.
#include "zorVek_LibSpec.h"

#include <QString>

#include <string>

// The non-default parts of a format: "c=" colour, "f=" font, "z=" size, "st=" style, apart by spaces.
inline std::string Describe(const TCutTextProp &p)
{
    QString s;
    if (p.Color != clDefault)
        s += QStringLiteral(" c=") + QString::number(p.Color, 16).toUpper().rightJustified(6, QChar('0'));
    if (!p.Font.isEmpty())
        s += QStringLiteral(" f=") + p.Font;
    if (p.SizeType != sctNone)
        s += QStringLiteral(" z=%1%2").arg(QStringLiteral("-FPM")[int(p.SizeType)]).arg(p.Size);
    if (p.SetStyle)
        s += QStringLiteral(" st=") + QString::fromLatin1(FontStyleBitsToStrA(p.FontStyle));
    return s.trimmed().toStdString();
}
