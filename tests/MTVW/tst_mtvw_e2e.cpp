#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QFileInfo>

namespace
{
bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

// The value of a read's answer: "NSouv0,0,5,1" read with "0,0,5,NSouv"
// gives "1".
QByteArray Value(DrxTest::Device &Device, QByteArray const &Query)
{
    int const Comma = Query.lastIndexOf(',');
    QByteArray const Indexes = Query.left(Comma + 1);
    QByteArray const Code = Query.mid(Comma + 1);
    QByteArray const Answer = Device.Read(Query, 10000);
    return Answer.startsWith(Code + Indexes) ? Answer.mid(Code.size() + Indexes.size()) : "<" + Answer + ">";
}

// The set positions of a bit-array answer "[1;0;1]".
QList<int> Bits(QByteArray const &Answer)
{
    QList<int> Set;
    QList<QByteArray> const Items = Answer.mid(1, Answer.size() - 2).split(';');
    for (int Bit = 0; Bit < Items.size(); ++Bit)
        if (Items.at(Bit) == "1")
            Set << Bit;
    return Set;
}

QList<int> Range(int First, int Last)
{
    QList<int> List;
    for (int Value = First; Value <= Last; ++Value)
        List << Value;
    return List;
}

bool WaitValue(DrxTest::Device &Device, QByteArray const &Query, QByteArray const &Expected)
{
    return DrxTest::WaitFor([&] { return Value(Device, Query) == Expected; }, 20000);
}
}

#define EXPECT_VALUE(Device, Query, Expected)                 \
    do                                                        \
    {                                                         \
        WaitValue(Device, Query, Expected);                   \
        QCOMPARE(Value(Device, Query), QByteArray(Expected)); \
    } while (0)

// Native background sets and the multiviewer status of a started draxim with
// an input card, an output card, a processing card and the still card.
class TestMtvwEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void nativeSetsAndMultiviewer()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        Session.SetCards("[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n"
                         "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\nCARD_FEBE_TYPE_1=0\n"
                         "[PROC_1]\nCARD_TYPE=3\nCARD_FEBE_TYPE_0=0\nCARD_FEBE_TYPE_1=0\n"
                         "[FRAME_1]\nCARD_TYPE=5\nCARD_FEBE_TYPE_0=0\nCARD_FEBE_TYPE_1=0\n");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());

        // The construction pass: no output is on a screen.
        QCOMPARE(Value(Device, "0,0,5,NSouv"), QByteArray("0"));
        // The widget twins follow their settings from the start.
        EXPECT_VALUE(Device, "0,0,MVens", Value(Device, "0,0,MVwen"));
        EXPECT_VALUE(Device, "1,63,MVshw", Value(Device, "1,63,MVwsh"));
        QCOMPARE(Value(Device, "0,0,MVens"), QByteArray("1"));
        QCOMPARE(Value(Device, "0,7,MVwhs"), Value(Device, "0,7,MVwph"));
        QCOMPARE(Value(Device, "0,7,MVwvs"), QByteArray("270"));
        // Available sources: none, the eight inputs, the timers, the stills.
        QList<int> const Available = QList<int>{0} + Range(73, 80) + Range(105, 132);
        DrxTest::WaitFor([&] { return Bits(Value(Device, "1,MVsav")) == Available; }, 20000);
        QCOMPARE(Bits(Value(Device, "0,MVsav")), Available);
        QCOMPARE(Bits(Value(Device, "1,MVsav")), Available);

        // Output 1 on a FREESTYLE screen S1, applied.
        Device.Send("0,1POsse");
        Device.Send("0,1PSmod");
        Device.Send("1PSupd");
        EXPECT_VALUE(Device, "0,PSsmo", "1");
        Device.Send("0PSapl");
        Device.Send("1PSapl");
        EXPECT_VALUE(Device, "0,0,0,NSouv", "1");
        Device.Send("0,0,0,81NSimp");
        EXPECT_VALUE(Device, "0,0,0,NSouv", "0");
        Device.Send("0,0,0,113NSimp");
        EXPECT_VALUE(Device, "0,0,0,NSouv", "1");
        QCOMPARE(Value(Device, "1,0,0,NSouv"), QByteArray("0"));
        // The running screen's program and preview become available.
        EXPECT_VALUE(Device, "0,SSmod", "1");
        QList<int> const WithScreen = QList<int>{0, 1, 25} + Range(73, 80) + Range(105, 132);
        DrxTest::WaitFor([&] { return Bits(Value(Device, "1,MVsav")) == WithScreen; }, 20000);
        QCOMPARE(Bits(Value(Device, "0,MVsav")), WithScreen);
        QCOMPARE(Bits(Value(Device, "1,MVsav")), WithScreen);

        // Input 3 native of output 1, then no longer.
        Device.Send("2,1IPnat");
        Device.Send("1IPapl");
        EXPECT_VALUE(Device, "2,INnat", "1");
        QCOMPARE(Bits(Value(Device, "2,INnac")), Range(0, 3));
        QCOMPARE(Bits(Value(Device, "0,NSinv")), (QList<int>{0, 3}));
        QCOMPARE(Bits(Value(Device, "1,NSinv")), QList<int>{});
        Device.Send("2,0IPnat");
        Device.Send("1IPapl");
        EXPECT_VALUE(Device, "2,INnat", "0");
        QCOMPARE(Bits(Value(Device, "2,INnac")), QList<int>{});
        QCOMPARE(Bits(Value(Device, "0,NSinv")), QList<int>{0});

        // Program S1 shown on both monitoring outputs.
        Device.Send("1SYint");
        for (char const *Line : {"0,1,800nMssh", "1,1,600nMssh", "0,1,600nMssv", "1,1,451nMssv", "0,1,10nMsph",
                                 "1,1,20nMsph", "0,1,5nMspv", "1,1,7nMspv", "0,0,1nMwsc", "1,0,1nMwsc"})
            Device.Send(Line);
        EXPECT_VALUE(Device, "0,0,1,nSMen", "1");
        EXPECT_VALUE(Device, "0,0,0,nSMph", "110");
        QCOMPARE(Value(Device, "0,0,nSMsh"), QByteArray("600"));
        QCOMPARE(Value(Device, "0,0,nSMsv"), QByteArray("451"));
        QCOMPARE(Value(Device, "0,0,1,nSMph"), QByteArray("20"));
        QCOMPARE(Value(Device, "0,0,0,nSMpv"), QByteArray("79"));
        QCOMPARE(Value(Device, "0,0,1,nSMpv"), QByteArray("7"));
        QCOMPARE(Value(Device, "0,0,0,nSMen"), QByteArray("1"));
        // A second widget of output 0 takes the source and leaves it again:
        // the first one still shows it. The position change after them is
        // placed by a later run.
        Device.Send("0,1,1nMwsc");
        Device.Send("0,1,0nMwsc");
        Device.Send("1,1,30nMsph");
        EXPECT_VALUE(Device, "0,0,1,nSMph", "30");
        QCOMPARE(Value(Device, "0,0,0,nSMen"), QByteArray("1"));
        QCOMPARE(Value(Device, "0,0,nSMsh"), QByteArray("600"));
        // Both widgets gone: nothing shown on output 0.
        Device.Send("0,0,0nMwsc");
        EXPECT_VALUE(Device, "0,0,0,nSMen", "0");
        QCOMPARE(Value(Device, "0,0,1,nSMen"), QByteArray("1"));
        QCOMPARE(Value(Device, "0,0,nSMsh"), QByteArray("600"));
        QCOMPARE(Value(Device, "0,0,0,nSMph"), QByteArray("0"));

        // A widget size reaches its twin after the 100 ms debounce.
        Device.Send("0,5,400MVwsh");
        EXPECT_VALUE(Device, "0,5,MVshw", "400");

        QCOMPARE(Device.Shutdown(2), 0);
        QString const Errors = Session.ErrorTrace();
        QVERIFY2(!Errors.contains("MTVW/") && !Errors.contains("PRECONFIG/"), qPrintable(Errors));
    }
};

DRX_TEST(TestMtvwEndToEnd)
#include "tst_mtvw_e2e.moc"
