#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "pc_qvp.h"

using PcQvp::HasNode;
using PcQvp::Read;

// The screen pre-configuration of a started draxim with one HDMI output card
// and one processing card: pending statuses, apply, the screen statuses and
// the bridge, a stacked first screen and an auxiliary screen.
class TestScreenEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void screensAndBridge()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        Session.SetCards("[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\nCARD_FEBE_TYPE_1=0\n"
                         "[PROC_1]\nCARD_TYPE=3\nCARD_FEBE_TYPE_0=0\nCARD_FEBE_TYPE_1=0\n");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        // The requests that follow the start-up synchronisation (recall and
        // applied update) end with the bridge done, 500 ms after their pass.
        Device.Send("1SYint");
        EXPECT_WITHIN(Device, "nPBsy", "nPBsy1", 20000);

        // Output 1 on screen S1 with one DUAL layer on area 0.
        Device.Send("0,1POsse");
        Device.Send("0,1PSmod");
        Device.Send("0,1,1PSlcp");
        Device.Send("0,1,1PSlas");
        Device.Send("1PSupd");
        EXPECT_WITHIN(Device, "0,PSsmo", "PSsmo0,1", 20000);
        QCOMPARE(Read(Device, "0,PSost"), QByteArray("PSost0,2"));
        QCOMPARE(Read(Device, "0,PSoss"), QByteArray("PSoss0,1"));
        QCOMPARE(Read(Device, "0,PSocn"), QByteArray("PSocn0,1"));
        QCOMPARE(Read(Device, "0,PSlcn"), QByteArray("PSlcn0,1"));
        QCOMPARE(Read(Device, "0,1,PSlca"), QByteArray("PSlca0,1,1"));
        QCOMPARE(Read(Device, "0,PSoca"), QByteArray("PSoca0,1"));
        QCOMPARE(Read(Device, "0,PSsen"), QByteArray("PSsen0,1"));
        QCOMPARE(Read(Device, "0,PSspa"), QByteArray("PSspa0,1"));
        QCOMPARE(Read(Device, "0,PSspi"), QByteArray("PSspi0,1"));
        // Only the first cell is present: the second cell's scalers are not.
        QCOMPARE(Read(Device, "0,PSsav"), QByteArray("PSsav0,1"));
        QCOMPARE(Read(Device, "8,PSsav"), QByteArray("PSsav8,0"));
        QCOMPARE(Read(Device, "PScfg"), QByteArray("PScfg1"));
        QCOMPARE(Read(Device, "PSerr"), QByteArray("PSerr0"));

        // Applied: the screen runs, its scaler feeds pipe 0, and the bridge
        // follows.
        Device.Send("1PSapl");
        EXPECT_WITHIN(Device, "0,SSmod", "SSmod0,1", 20000);
        QCOMPARE(Read(Device, "0,CSmod"), QByteArray("CSmod0,1"));
        QCOMPARE(Read(Device, "0,SSocn"), QByteArray("SSocn0,1"));
        QCOMPARE(Read(Device, "0,CSlcn"), QByteArray("CSlcn0,1"));
        QCOMPARE(Read(Device, "0,CSsen"), QByteArray("CSsen0,1"));
        QCOMPARE(Read(Device, "0,CSspa"), QByteArray("CSspa0,1"));
        QCOMPARE(Read(Device, "0,1,SLsca"), QByteArray("SLsca0,1,1"));
        QCOMPARE(Read(Device, "PScfg"), QByteArray("PScfg0"));
        QCOMPARE(Read(Device, "0,nPBsa"), QByteArray("nPBsa0,1"));
        QCOMPARE(Read(Device, "0,nPBsk"), QByteArray("nPBsk0,1"));

        // A stacked first screen loads as disabled: its output stays free.
        Device.Send("0,2PSmod");
        Device.Send("1PSupd");
        EXPECT_WITHIN(Device, "0,PSsmo", "PSsmo0,2", 20000);
        QCOMPARE(Read(Device, "0,PSost"), QByteArray("PSost0,1"));
        QCOMPARE(Read(Device, "0,PSoss"), QByteArray("PSoss0,0"));
        QCOMPARE(Read(Device, "0,PSocn"), QByteArray("PSocn0,0"));
        QCOMPARE(Read(Device, "0,PSsen"), QByteArray("PSsen0,0"));

        // Output 2 as auxiliary output on A3, in the simple layout (one layer
        // of the output's capability).
        Device.Send("1,1POmod");
        Device.Send("1,0POaad");
        Device.Send("1,27POsse");
        Device.Send("1PSupd");
        EXPECT_WITHIN(Device, "1,PSost", "PSost1,2", 20000);
        Device.Send("0PSapl");
        Device.Send("1PSapl");
        EXPECT_WITHIN(Device, "26,SSmod", "SSmod26,1", 20000);
        // The auxiliary screen's outputs, layers and capabilities follow its
        // mode a pass later, all at once: an answer may come in between.
        EXPECT_WITHIN(Device, "26,SSocn", "SSocn26,1", 20000);
        QCOMPARE(Read(Device, "26,SSlcn"), QByteArray("SSlcn26,1"));
        QCOMPARE(Read(Device, "26,1,SLsca"), QByteArray("SLsca26,1,2"));
        QCOMPARE(Read(Device, "25,SSmod"), QByteArray("SSmod25,0"));
        QCOMPARE(Read(Device, "0,SSmod"), QByteArray("SSmod0,0"));

        QCOMPARE(Device.Shutdown(2), 0);
        QVERIFY2(!Session.ErrorTrace().contains("PRECONFIG/"), qPrintable(Session.ErrorTrace()));
    }
};

DRX_TEST(TestScreenEndToEnd)
#include "tst_screen_e2e.moc"
