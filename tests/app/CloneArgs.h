#pragma once
// A command line written as one text, its words split at the spaces.
#include <QString>
#include <QStringList>

inline QStringList Args(const char *Text) { return QString::fromUtf8(Text).split(u' '); }
