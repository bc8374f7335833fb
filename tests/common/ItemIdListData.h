#pragma once
// Item ID lists written byte by byte, as the shell hands them over.
#include <QByteArray>
#include <QList>
#include <QtEndian>

// One item: its size (the two size bytes included), then its name.
inline QByteArray Item(const QByteArray &Name)
{
    QByteArray item(2, '\0');
    qToLittleEndian<quint16>(quint16(Name.size() + 2), item.data());
    return item + Name;
}

// The end mark of a list.
inline const QByteArray End(2, '\0');

// An item-list block: the parent list, then the item lists below it.
inline QByteArray ItemListBlock(const QList<QByteArray> &Lists)
{
    QByteArray block(4 + 4 * Lists.size(), '\0');
    qToLittleEndian<quint32>(quint32(Lists.size() - 1), block.data());
    for (int i = 0; i < Lists.size(); ++i) {
        qToLittleEndian<quint32>(quint32(block.size()), block.data() + 4 + 4 * i);
        block += Lists[i];
    }
    return block;
}
