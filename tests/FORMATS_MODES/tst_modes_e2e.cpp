#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QFileInfo>

namespace
{
// The answer to a QVP read ("2,0,OUcov" answers "OUcov2,0,<value>"); the
// whole index is matched, so that a change pushed for another index is not
// taken for the answer.
QByteArray Read(DrxTest::Device &D, QByteArray const &Query)
{
    return D.Read(Query);
}

// The managers serve a write from their event loop: ask until the answer is
// the expected one (or 20 s have passed), then compare.
#define EXPECT_ANSWER(D, Query, Expected)                                                \
    do                                                                                   \
    {                                                                                    \
        DrxTest::WaitFor([&] { return Read(D, Query) == QByteArray(Expected); }, 20000); \
        QCOMPARE(Read(D, Query), QByteArray(Expected));                                  \
    } while (0)

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

// Colour spaces an HDMI plug carries with a 148.5 MHz format: its whole base set.
QByteArray const HdmiBaseSet = "[1;1;1;0;0;1;1;0;0;1;1;0;0;0;0;1;0;1;1;0;0]";
}

// The output and monitoring-output format modes and the output status on a
// started draxim, over QVP. Once the pre-configuration has published the
// capabilities, the default format passes its check.
class TestModesEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void defaultSession()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());

            // The start-up formats reached the status: default 1080p at 60 Hz, framelock.
            EXPECT_ANSWER(D, "0,OUrst", QByteArray("OUrst0,60000"));
            EXPECT_ANSWER(D, "0,OUths", QByteArray("OUths0,2200"));
            EXPECT_ANSWER(D, "0,OUfst", QByteArray("OUfst0,14"));
            EXPECT_ANSWER(D, "0,OUcva", QByteArray("OUcva0,0"));
            EXPECT_ANSWER(D, "2,0,OUcov", "OUcov2,0," + HdmiBaseSet);
            EXPECT_ANSWER(D, "2,0,OPshm", QByteArray("OPshm2,0,1"));
            EXPECT_ANSWER(D, "2,0,OPams", QByteArray("OPams2,0,4"));
            EXPECT_ANSWER(D, "0,0,MPams", QByteArray("MPams0,0,6"));

            // The internal rate drives every framelock output and the monitoring outputs.
            D.Send("7IRmar");
            EXPECT_ANSWER(D, "0,OUrst", "OUrst0,50000");
            EXPECT_ANSWER(D, "0,OUths", QByteArray("OUths0,2640"));
            EXPECT_ANSWER(D, "0,OUfst", QByteArray("OUfst0,14"));
            EXPECT_ANSWER(D, "0,OUsmo", QByteArray("OUsmo0,0"));
            EXPECT_ANSWER(D, "0,MCrst", "MCrst0,50000");
            EXPECT_ANSWER(D, "23,OUrst", QByteArray("OUrst23,50000"));
            D.Send("9IRmar");
            EXPECT_ANSWER(D, "0,OUrst", "OUrst0,60000");
            EXPECT_ANSWER(D, "0,OUths", QByteArray("OUths0,2200"));
            EXPECT_ANSWER(D, "0,MCrst", "MCrst0,60000");

            // Master mode: the pending choice becomes the command and runs.
            D.Send("0,1OUfmd");
            D.Send("0,17OUfor");
            D.Send("0,7OUrat");
            D.Send("0,1OUfru");
            EXPECT_ANSWER(D, "0,OUcfm", "OUcfm0,1");
            EXPECT_ANSWER(D, "0,OUcmf", QByteArray("OUcmf0,17"));
            EXPECT_ANSWER(D, "0,OUcrt", QByteArray("OUcrt0,7"));
            EXPECT_ANSWER(D, "0,OUsmo", "OUsmo0,1");
            EXPECT_ANSWER(D, "0,OUfby", QByteArray("OUfby0,0"));
            EXPECT_ANSWER(D, "0,OUcip", QByteArray("OUcip0,0"));
            EXPECT_ANSWER(D, "0,OUcva", QByteArray("OUcva0,0"));
            EXPECT_ANSWER(D, "0,OUfst", QByteArray("OUfst0,17"));
            EXPECT_ANSWER(D, "0,OUrst", QByteArray("OUrst0,50000"));

            // A format update republishes the validity of the plug.
            D.Send("2,1OUfru");
            EXPECT_ANSWER(D, "2,OUcva", "OUcva2,0");
            EXPECT_ANSWER(D, "2,0,OUcov", "OUcov2,0," + HdmiBaseSet);

            // Freeze relay and HDCP policy.
            D.Send("5,1OCfrz");
            EXPECT_ANSWER(D, "5,OUfrz", "OUfrz5,1");
            EXPECT_ANSWER(D, "6,OUfrz", QByteArray("OUfrz6,0"));
            D.Send("0,0,2OUhdc");
            EXPECT_ANSWER(D, "0,0,OPshc", "OPshc0,0,1");
            D.Send("0,0,0OUhdc");
            EXPECT_ANSWER(D, "0,0,OPshc", "OPshc0,0,0");
            QCOMPARE(D.Shutdown(2), 0);
        }
        {
            // The commands were stored: the recalled command is the pending choice again.
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            EXPECT_ANSWER(D, "0,OUfmd", QByteArray("OUfmd0,1"));
            EXPECT_ANSWER(D, "0,OUfor", QByteArray("OUfor0,17"));
            EXPECT_ANSWER(D, "0,OUrat", QByteArray("OUrat0,7"));
            EXPECT_ANSWER(D, "0,OUcfm", QByteArray("OUcfm0,1"));
            EXPECT_ANSWER(D, "0,OUsmo", QByteArray("OUsmo0,1"));
            EXPECT_ANSWER(D, "0,OUrst", QByteArray("OUrst0,50000"));
            EXPECT_ANSWER(D, "1,OUfmd", QByteArray("OUfmd1,0"));
            QCOMPARE(D.Shutdown(2), 0);
            // No write of the modes or of the status was refused.
            QVERIFY(!Session.ErrorTrace().contains("access not allowed"));
        }
    }

    // A DisplayPort output card: the link that carries the format, and the
    // colour depth a DisplayPort plug sends.
    void displayPortOutputs()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        Session.SetSetting("OUT_1/CARD_TYPE", "4");
        Session.SetSetting("OUT_1/CARD_FEBE_TYPE_0", "6");
        DrxTest::Device D;
        QVERIFY(D.Start(Session));
        QVERIFY(D.WaitReady());
        EXPECT_ANSWER(D, "0,0,OPstp", QByteArray("OPstp0,0,0"));
        // 1080p at 60 Hz in RGB 8 bits: 445,500,000 B/s, 4 lanes at RBR.
        EXPECT_ANSWER(D, "0,0,OPsdc", QByteArray("OPsdc0,0,2"));
        EXPECT_ANSWER(D, "0,0,OPsdr", QByteArray("OPsdr0,0,0"));
        EXPECT_ANSWER(D, "0,OSibx", QByteArray("OSibx0,1"));
        EXPECT_ANSWER(D, "0,0,OXsta", QByteArray("OXsta0,0,1"));
        EXPECT_ANSWER(D, "0,0,OUcov", QByteArray("OUcov0,0,[1;1;1;0;0;1;1;0;0;1;1;0;0;1;1;0;0;1;1;0;0]"));
        // 12 bits are sent as 10 on DisplayPort, 16 bits stay; 12 bits need 4 lanes at HBR.
        D.Send("0,0,3OUcol");
        EXPECT_ANSWER(D, "0,0,OPscd", "OPscd0,0,2");
        EXPECT_ANSWER(D, "0,0,OPsdr", QByteArray("OPsdr0,0,1"));
        D.Send("0,0,4OUcol");
        EXPECT_ANSWER(D, "0,0,OPscd", "OPscd0,0,4");
        QCOMPARE(D.Shutdown(2), 0);
    }
};

DRX_TEST(TestModesEndToEnd)
#include "tst_modes_e2e.moc"
