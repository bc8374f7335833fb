/*
 * Parses colour-text mark-up into TColorCuts and handles its caret escapes. ParseColorText walks
 * the unescaped "[f" starts that FindMarkupStart reports, ends each piece at its first ";" and the
 * first unescaped "]" after that, and hands the format and the run to AddColorCutW. AddColorCutW
 * unescapes the run and cuts it at line breaks. Plain text between pieces goes in with an empty
 * format. Internal positions are 0-based; FindMarkupStart converts them to the header's 1-based
 * ones.
 */
#include "zorColorText.h"

#include "zorVek_LibSpec.h"

namespace {

bool IsEscapable(QChar c) { return c == u'[' || c == u']' || c == u';' || c == u'^'; }

// An odd run of "^" right before the 0-based position escapes the character there.
bool IsEscapedAt(const QString &Text, qsizetype Pos)
{
    // Counts the carets right before Pos. Example: in "a^^[f" the "[" has two carets before it and
    // is not escaped; in "a^[f" it has one and is.
    qsizetype carets = 0;
    while (Pos - carets - 1 >= 0 && Text[Pos - carets - 1] == u'^')
        ++carets;
    return carets % 2 == 1;
}

// 0-based position of the first unescaped "]" at or after From, -1 when none.
qsizetype FindUnescapedClose(const QString &Text, qsizetype From)
{
    for (qsizetype p = Text.indexOf(u']', From); p >= 0; p = Text.indexOf(u']', p + 1))
        if (!IsEscapedAt(Text, p))
            return p;
    return -1;
}

} // namespace

TColorCut::TColorCut(TFCollection *Collection) : TFCollectionItem(Collection) {}

TColorCuts::TColorCuts() : TFCollection(ItemClassOf<TColorCut>) {}

TColorCut *TColorCuts::GetItem(Integer Index) const { return static_cast<TColorCut *>(TFCollection::GetItem(Index)); }

void TColorCuts::AddColorCutW(const QString &iFormatW, QString &iText)
{
    // An empty run adds no cut and no line end.
    if (iText.isEmpty())
        return;
    UnescapeColorText(iText);
    TCutTextProp prop;
    ParseCutProp(prop, iFormatW);
    const auto addCut = [&](const QString &text, bool breakLine) {
        TColorCut *cut = static_cast<TColorCut *>(Add());
        cut->TextCut = text;
        cut->Prop = prop;
        cut->IsBreakLine = breakLine;
    };
    const qsizetype n = iText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (iText[i] != u'\r' && iText[i] != u'\n')
            continue;
        if (i > start) {
            addCut(iText.mid(start, i - start), true);
        } else if (Count() == 0 || GetItem(Count() - 1)->IsBreakLine) {
            addCut(QString(), true);
        } else {
            GetItem(Count() - 1)->IsBreakLine = true;
        }
        // CR LF counts as one break.
        if (iText[i] == u'\r' && i + 1 < n && iText[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        addCut(iText.mid(start), false);
}

std::unique_ptr<TColorCuts> ParseColorText(const QString &Text)
{
    auto cuts = std::make_unique<TColorCuts>();
    const auto add = [&](const QString &format, qsizetype from, qsizetype to) {
        QString run = Text.mid(from, to - from);
        cuts->AddColorCutW(format, run);
    };
    // 0-based: P starts the pending plain text, Q is the "[f" being looked at.
    qsizetype p = 0;
    // FindMarkupStart is 1-based with 0 for none, so q becomes -1 when there is no piece.
    qsizetype q = FindMarkupStart(Text, 1) - 1;
    while (q >= 0) {
        // Without a ";" or an unescaped "]" behind this "[f" none can follow a later one either.
        const qsizetype semicolon = Text.indexOf(u';', q + 2);
        if (semicolon < 0)
            break;
        const qsizetype close = FindUnescapedClose(Text, semicolon + 1);
        if (close < 0)
            break;
        if (p < q)
            add(QString(), p, q);
        // Example: "x[fB;hi]y" adds "x" plain, then "hi" in format "B", then "y" plain.
        add(Text.mid(q + 2, semicolon - q - 2), semicolon + 1, close);
        p = close + 1;
        q = FindMarkupStart(Text, Integer(p + 1)) - 1;
    }
    if (p < Text.size())
        add(QString(), p, Text.size());
    return cuts;
}

void EscapeColorText(QString &Text)
{
    QString out;
    out.reserve(Text.size() + Text.size() / 8);
    for (QChar c : Text) {
        if (IsEscapable(c))
            out += u'^';
        out += c;
    }
    Text = out;
}

void UnescapeColorText(QString &Text)
{
    if (!Text.contains(u'^'))
        return;
    QString out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The caret is dropped and the next character is copied as it is, so "^^[" gives "^[".
        if (Text[i] == u'^' && i + 1 < n && IsEscapable(Text[i + 1]))
            ++i;
        out += Text[i];
    }
    Text = out;
}

bool HasColorMarkup(QString &Text)
{
    if (FindMarkupStart(Text, 1) > 0)
        return true;
    if (Text.contains(u"[f"))
        UnescapeColorText(Text);
    return false;
}

Integer FindMarkupStart(const QString &Text, Integer FromIndex)
{
    qsizetype from = FromIndex < 1 ? 0 : qsizetype(FromIndex) - 1;
    while (from < Text.size()) {
        const qsizetype p = Text.indexOf(u"[f", from);
        if (p < 0)
            return 0;
        if (!IsEscapedAt(Text, p))
            return Integer(p + 1);
        from = p + 2;
    }
    return 0;
}
