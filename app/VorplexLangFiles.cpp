// Choosing the per-language file beside the program, with its English fallback.
#include "VorplexLangFiles.h"

#include "VorplexLng.h"

QStringList LanguageFileNames(const QString &Base, const QString &Tail)
{
    QStringList Names;
    if (!CurLangCode.isEmpty() && !CurLangCode.contains(u'/') && !CurLangCode.contains(QChar(0)))
        Names << Base + QStringLiteral(" (") + CurLangCode + u')' + Tail;
    Names << Base + QStringLiteral(" (en)") + Tail << Base + Tail;
    Names.removeDuplicates(); // the chosen language may be English
    return Names;
}
