#ifndef PC_QVP_H
#define PC_QVP_H

// QVP reads of a started draxim for the pre-configuration end-to-end tests.

#include "drxdevice.h"

#include <QFileInfo>
#include <QtTest>

namespace PcQvp
{
// The answer to a QVP read ("5,PSacv" answers "PSacv5,<value>"): the first
// line with the code and the indexes asked, so that a change pushed for
// another index is not taken for it.
inline QByteArray Read(DrxTest::Device &Device, QByteArray const &Query)
{
    return Device.Read(Query);
}

// The device starts its web server from node/bin/node beside draxim.
inline bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

inline QByteArray Number(int Value)
{
    return QByteArray::number(Value);
}
}

// A pass runs 250 ms after a request: ask until the answer is the expected
// one or the time is over, then compare.
#define EXPECT_WITHIN(Device, Query, Expected, Ms)                                                \
    do                                                                                            \
    {                                                                                             \
        DrxTest::WaitFor([&] { return PcQvp::Read(Device, Query) == QByteArray(Expected); }, Ms); \
        QCOMPARE(PcQvp::Read(Device, Query), QByteArray(Expected));                               \
    } while (0)

#endif
