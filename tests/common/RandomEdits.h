#pragma once
// Fuzz input: a seed text with a few random edits (a byte replaced, inserted, or a short run removed), the new
// bytes drawn from an alphabet that reaches the parser's keywords and separators.
#include <QByteArray>
#include <random>

template <size_t N>
QByteArray RandomlyEdited(QByteArray Text, std::mt19937 &Rng, const char (&Alphabet)[N])
{
    const int Edits = 1 + int(Rng() % 6);
    for (int E = 0; E < Edits && !Text.isEmpty(); ++E) {
        const qsizetype At = qsizetype(Rng() % Text.size());
        switch (Rng() % 3) {
        case 0:
            Text[At] = Alphabet[Rng() % (N - 1)];
            break;
        case 1:
            Text.insert(At, Alphabet[Rng() % (N - 1)]);
            break;
        default:
            Text.remove(At, 1 + qsizetype(Rng() % 8));
        }
    }
    return Text;
}
