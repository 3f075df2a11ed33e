#ifndef UTILS_JSONTEXT_H
#define UTILS_JSONTEXT_H

// JSON text written straight into a buffer, byte for byte what Qt's
// QJsonDocument writes: compact, or indented (4 spaces a level) for a value
// that stands as a member of an object at a given depth.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

void UTILS_JsonAppendString(QByteArray &Out, QString const &Text);
void UTILS_JsonAppendNumber(QByteArray &Out, double Number);
// An integer's decimal text (as JSON and QVP write it).
void UTILS_AppendDecimal(QByteArray &Out, qint64 Number);
// Text as UTF-8, as QString::toUtf8 gives it (without a copy when ASCII).
void UTILS_AppendUtf8(QByteArray &Out, QString const &Text);
// Any value, compact.
void UTILS_JsonAppendValue(QByteArray &Out, QJsonValue const &Value);
// Any value as Qt's indented writer gives it for a member at Depth (its key
// left out).
void UTILS_JsonAppendIndentedValue(QByteArray &Out, QJsonValue const &Value, int Depth);

// Qt's indented layout of an array or an object at Depth: Open, then each of
// Count items on a line of its own one level in, as Write(Out, Item, Depth + 1)
// appends it (false: that item is left out), then Close on a line at Depth.
template <typename WRITE>
void UTILS_JsonAppendGroup(QByteArray &Out, char Open, char Close, int Count, int Depth, WRITE Write)
{
    Out.append(Open);
    Out.append('\n');
    bool First = true;
    for (int Item = 0; Item < Count; ++Item)
    {
        int const Start = Out.size();
        if (!First)
            Out.append(",\n", 2);
        Out.append(4 * (Depth + 1), ' ');
        if (Write(Out, Item, Depth + 1))
            First = false;
        else
            Out.truncate(Start);
    }
    if (!First)
        Out.append('\n');
    Out.append(4 * Depth, ' ');
    Out.append(Close);
}

#endif
