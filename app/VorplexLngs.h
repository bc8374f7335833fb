#pragma once
// The numbered texts of the program's windows: each row keeps its built-in English text and the
// translation a language file put there. Code addresses a row by its table index, language files
// by its number.
#include "SysUtils_Format.h"
#include "WinTypes.h"

#include <QString>
#include <QVariantList>
#include <array>

struct TMesString {
    const Integer Num;  // the row's number in language files; 0 for a reserved row, which no file reaches
    const QString Text; // built-in English
    QString NewText;    // translation; empty when there is none
};

// Indices 0 to 98. Only NewText changes at run time, and only on the main thread.
extern std::array<TMesString, 99> MesTable;

// NewText when it is not empty, else Text. Callers pass constant indices; one outside the table
// raises std::out_of_range here and in FormatMes.
QString GetMes(Integer Index);

// The current text formatted with Args. A text that does not fit the arguments never raises: the
// result is then "#<Num>. !Bad format string!".
QString FormatMes(Integer Index, const QVariantList &Args);

template <typename... A>
QString FormatMes(Integer Index, const A &...Args)
{
    return FormatMes(Index, QVariantList{FormatArg(Args)...});
}

// Every row yields its English text again.
void ResetMesTexts();
