#include "drxdevice.h"
#include "drxtest.h"

#include <QElapsedTimer>

namespace
{
// Reads what the device sends until every line of Expected has arrived (or
// TimeoutMs); returns everything read.
QList<QByteArray> ReadUntil(DrxTest::Device &Device, QList<QByteArray> const &Expected, int TimeoutMs = 5000)
{
    QList<QByteArray> Lines;
    QElapsedTimer Timer;
    Timer.start();
    auto AllThere = [&] {
        for (QByteArray const &Line : Expected)
            if (!Lines.contains(Line))
                return false;
        return true;
    };
    while (!AllThere() && Timer.elapsed() < TimeoutMs)
        Lines += Device.Collect(20);
    return Lines;
}

QList<QByteArray> Missing(QList<QByteArray> const &Lines, QList<QByteArray> const &Expected)
{
    QList<QByteArray> Result;
    for (QByteArray const &Line : Expected)
        if (!Lines.contains(Line))
            Result << Line;
    return Result;
}

QList<QByteArray> Starting(QList<QByteArray> const &Lines, QByteArray const &Prefix)
{
    QList<QByteArray> Result;
    for (QByteArray const &Line : Lines)
        if (Line.startsWith(Prefix))
            Result << Line;
    return Result;
}
}

// The real draxim on a fresh session driven over QVP: a grid canvas with its
// spacings, back to the free canvas, and an output screen configuration that
// is applied once.
class TestCanvasEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void gridFreeAndScreenConfiguration()
    {
        DrxTest::Session Session;
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        Device.Collect(1000);

        // Screen 1 as a grid of two empty columns with spacings 10, 20, 30.
        for (char const *Line : {"0,1SCgsh", "0,0,10SCgcv", "0,1,20SCgcv", "0,2,30SCgcv", "0,0SCscm", "0,1SCgup"})
            Device.Send(Line);
        QList<QByteArray> const Grid{"SCsch0,3900",     "SCscv0,1080",     "SCsmo0,1",   "SSgsh0,1",
                                     "SScph0,0,1,1950", "SScsh0,0,1,1920", "SSgcv0,2,30"};
        QList<QByteArray> Lines = ReadUntil(Device, Grid);
        QVERIFY2(Missing(Lines, Grid).isEmpty(), Missing(Lines, Grid).join(' ').constData());
        QCOMPARE(Device.Ask("0,0,0,SScph", "SScph"), QByteArray("SScph0,0,0,10"));
        QCOMPARE(Device.Ask("0,0,0,SScsv", "SScsv"), QByteArray("SScsv0,0,0,1080"));

        // Back to the free canvas: the free size request (3840 x 2160, "AUTO").
        Device.Send("0,1SCscm");
        QList<QByteArray> const Free{"SCsch0,3840", "SCscv0,2160", "SCsmo0,0"};
        Lines = ReadUntil(Device, Free);
        QVERIFY2(Missing(Lines, Free).isEmpty(), Missing(Lines, Free).join(' ').constData());

        // A pitch ratio applied to output 6 raises its update request once.
        Device.Send("5,1500OScih");
        Device.Send("5,1OScup");
        QList<QByteArray> const Applied{"OSoih5,1500", "OSsup5,1"};
        Lines = ReadUntil(Device, Applied);
        QVERIFY2(Missing(Lines, Applied).isEmpty(), Missing(Lines, Applied).join(' ').constData());
        QCOMPARE(Device.Ask("5,OSoih", "OSoih"), QByteArray("OSoih5,1500"));
        Device.Send("5,1OScup");
        Lines = ReadUntil(Device, {"OScup5,1"});
        Lines += Device.Collect(400);
        QVERIFY(Lines.contains("OScup5,1"));
        QCOMPARE(Starting(Lines, "OSsup"), QList<QByteArray>());
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestCanvasEndToEnd)
#include "tst_canvas_e2e.moc"
