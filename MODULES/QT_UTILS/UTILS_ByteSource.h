#ifndef UTILS_BYTESOURCE_H
#define UTILS_BYTESOURCE_H

// Bytes made a slice at a time, so that a large message can be written while
// it is produced instead of being built whole first.

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>

class CLASS_UTILS_BYTE_SOURCE
{
public:
    virtual ~CLASS_UTILS_BYTE_SOURCE() = default;
    // Appends the next slice to Out: a few milliseconds of work and about
    // MaxBytes at most (more only when one indivisible part is larger);
    // true once the whole message has been produced.
    virtual bool Produce(QByteArray &Out, int MaxBytes) = 0;
};

typedef QSharedPointer<CLASS_UTILS_BYTE_SOURCE> T_UTILS_BYTE_SOURCE;
Q_DECLARE_METATYPE(T_UTILS_BYTE_SOURCE)

#endif
