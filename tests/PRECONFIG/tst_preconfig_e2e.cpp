#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "pc_qvp.h"

#include <QThread>

using PcQvp::HasNode;
using PcQvp::Number;
using PcQvp::Read;

// The output and monitoring-output pre-configuration of a started draxim
// with an HDMI output card, a DisplayPort output card and the MOC card.
class TestPreconfigEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void outputsAndMonitoring()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        Session.SetCards("[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=9\nCARD_FEBE_TYPE_1=10\n"
                         "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\nCARD_FEBE_TYPE_1=0\n"
                         "[OUT_2]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=6\nCARD_FEBE_TYPE_1=0\n");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());

        // What each position of a block of four allows, in both sets.
        int const Aux[] = {340, 84, 20, 4};
        int const Groups[] = {255, 55, 7, 1};
        for (int Output = 0; Output < 24; ++Output)
        {
            QByteArray const N = Number(Output) + ",";
            for (char const *Set : {"P", "C"})
            {
                QByteArray const S(Set);
                QCOMPARE(Read(Device, N + S + "Sacv"), S + "Sacv" + N + Number(Aux[Output % 4]));
                QCOMPARE(Read(Device, N + S + "Sgrv"), S + "Sgrv" + N + Number(Groups[Output % 4]));
                QCOMPARE(Read(Device, N + S + "Scav"), S + "Scav" + N + "6");
            }
        }
        // Only the DisplayPort card offers the DP-box plug mode.
        QCOMPARE(Read(Device, "0,PSpma"), QByteArray("PSpma0,1"));
        QCOMPARE(Read(Device, "4,PSpma"), QByteArray("PSpma4,3"));
        QCOMPARE(Read(Device, "4,CSpma"), QByteArray("CSpma4,3"));
        EXPECT_WITHIN(Device, "CSerr", "CSerr0", 5000);
        // FRAMELOCK at the default 60000 mHz: the 60 Hz rate alone.
        QCOMPARE(Read(Device, "0,POrva"), QByteArray("POrva0,[0;0;0;0;0;0;0;0;0;1;0;0;0;0;0;0;0]"));
        QCOMPARE(Read(Device, "0,PSocy"), QByteArray("PSocy0,1"));
        QCOMPARE(Read(Device, "0,PSher"), QByteArray("PSher0,0"));
        EXPECT_WITHIN(Device, "0,PSmgl", "PSmgl0,2", 5000);
        QCOMPARE(Read(Device, "1,PSmgl"), QByteArray("PSmgl1,2"));

        // A 2X2 group at position 0 takes the block.
        Device.Send("0,3POgrp");
        Device.Send("1PSupd");
        for (int Output = 1; Output < 4; ++Output)
            EXPECT_WITHIN(Device, Number(Output) + ",PSorf", "PSorf" + Number(Output) + ",0", 10000);
        // The screen pass publishes the companions' status, GROUPED.
        for (int Output = 1; Output < 4; ++Output)
            QCOMPARE(Read(Device, Number(Output) + ",PSost"), "PSost" + Number(Output) + ",3");
        QCOMPARE(Read(Device, "PSerr"), QByteArray("PSerr0"));
        // At position 1 it is misplaced: two outputs taken, apply refused.
        Device.Send("0,0POgrp");
        Device.Send("1,3POgrp");
        Device.Send("1PSupd");
        EXPECT_WITHIN(Device, "2,PSorf", "PSorf2,1", 10000);
        QCOMPARE(Read(Device, "3,PSorf"), QByteArray("PSorf3,1"));
        QCOMPARE(Read(Device, "1,PSorf"), QByteArray("PSorf1,1"));
        EXPECT_WITHIN(Device, "PSerr", "PSerr1", 10000);
        Device.Send("1PSapl");
        QThread::msleep(600);
        QCOMPARE(Read(Device, "1,COgrp"), QByteArray("COgrp1,0"));
        QCOMPARE(Read(Device, "1,CSgrp"), QByteArray("CSgrp1,0"));

        // An applied format change reaches the output format variables.
        Device.Send("1,0POgrp");
        Device.Send("0,1POfmd");
        Device.Send("0,39POfor");
        Device.Send("0,7POrat");
        Device.Send("1PSupd");
        EXPECT_WITHIN(Device, "0,PSfor", "PSfor0,39", 10000);
        EXPECT_WITHIN(Device, "2,PSorf", "PSorf2,2", 10000);
        Device.Send("0PSapl");
        Device.Send("1PSapl");
        EXPECT_WITHIN(Device, "0,OUfmd", "OUfmd0,1", 10000);
        QCOMPARE(Read(Device, "0,OUfor"), QByteArray("OUfor0,39"));
        QCOMPARE(Read(Device, "0,OUrat"), QByteArray("OUrat0,7"));
        QCOMPARE(Read(Device, "0,COfmd"), QByteArray("COfmd0,1"));
        EXPECT_WITHIN(Device, "0,CSfor", "CSfor0,39", 10000);
        QCOMPARE(Read(Device, "1,OUfmd"), QByteArray("OUfmd1,0"));

        // Monitoring: "4K" on the first output takes the second one.
        Device.Send("0,2PMcap");
        Device.Send("1PMupd");
        EXPECT_WITHIN(Device, "1,PSmgl", "PSmgl1,0", 10000);
        QCOMPARE(Read(Device, "0,PSmgl"), QByteArray("PSmgl0,2"));
        Device.Send("1,0PMind");
        Device.Send("1PMupd");
        EXPECT_WITHIN(Device, "1,PSmgl", "PSmgl1,4", 10000);
        QCOMPARE(Read(Device, "1,PSmrf"), QByteArray("PSmrf1,0"));
        Device.Send("1PMapl");
        EXPECT_WITHIN(Device, "1,MCena", "MCena1,0", 10000);
        QCOMPARE(Read(Device, "0,CMcap"), QByteArray("CMcap0,2"));
        QCOMPARE(Read(Device, "1,CSmgl"), QByteArray("CSmgl1,4"));
        // "4K" on the second output is refused; so is the apply.
        Device.Send("1,2PMcap");
        Device.Send("1PMupd");
        EXPECT_WITHIN(Device, "PSmer", "PSmer1", 10000);
        QCOMPARE(Read(Device, "1,PSmgl"), QByteArray("PSmgl1,0"));
        Device.Send("1PMapl");
        QThread::msleep(600);
        QCOMPARE(Read(Device, "1,CMcap"), QByteArray("CMcap1,1"));
        QCOMPARE(Read(Device, "1,CSmgl"), QByteArray("CSmgl1,4"));
        QCOMPARE(Read(Device, "1,MCena"), QByteArray("MCena1,0"));

        QCOMPARE(Device.Shutdown(2), 0);
        QVERIFY(!Session.ErrorTrace().contains("PRECONFIG/"));
    }
};

DRX_TEST(TestPreconfigEndToEnd)
#include "tst_preconfig_e2e.moc"
