#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

namespace
{
// The answer to a QVP read ("0,0,ISffi" answers "ISffi0,0,<value>").
QByteArray Read(DrxTest::Device &Device, QByteArray const &Query)
{
    return Device.Read(Query);
}

// The managers serve a write from their event loop: ask until the answer
// is the expected one (or 20 s have passed), then compare.
#define EXPECT_ANSWER(Device, Query, Expected)                                                \
    do                                                                                        \
    {                                                                                         \
        DrxTest::WaitFor([&] { return Read(Device, Query) == QByteArray(Expected); }, 20000); \
        QCOMPARE(Read(Device, Query), QByteArray(Expected));                                  \
    } while (0)

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}
}

// The machine configuration of a started draxim over QVP: simulated input
// signals, frame lock and internal rate, HDR defaults, audio status, and the
// plugs of a session with unusual cards.
class TestMachineEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void launcherDefaultSession()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());

        // Input 0 receives its configured format, 1080p at 60 Hz.
        QCOMPARE(Read(Device, "0,0,ISffi"), QByteArray("ISffi0,0,60000"));
        QCOMPARE(Read(Device, "0,0,ISfli"), QByteArray("ISfli0,0,67500"));
        QCOMPARE(Read(Device, "0,0,ISvss"), QByteArray("ISvss0,0,5"));
        QCOMPARE(Read(Device, "0,0,ISsva"), QByteArray("ISsva0,0,1"));
        QCOMPARE(Read(Device, "0,0,ISfwi"), QByteArray("ISfwi0,0,1920"));
        QCOMPARE(Read(Device, "23,0,ISsva"), QByteArray("ISsva23,0,1"));
        QCOMPARE(Read(Device, "31,0,ISsva"), QByteArray("ISsva31,0,0"));
        for (int Input = 0; Input < 32; ++Input)
        {
            QByteArray const Index = QByteArray::number(Input) + ",0,";
            QCOMPARE(Read(Device, Index + "INpld"), "INpld" + Index + "2");
        }
        QCOMPARE(Read(Device, "GKava"), QByteArray("GKava1"));

        // HDCP setting to HDCP status, signal type to colour space.
        Device.Send("0,0,0INhdc");
        EXPECT_ANSWER(Device, "0,0,IShdc", "IShdc0,0,0");
        Device.Send("0,0,2INhdc");
        EXPECT_ANSWER(Device, "0,0,IShdc", "IShdc0,0,1");
        Device.Send("0,0,3INhdc");
        EXPECT_ANSWER(Device, "0,0,IShdc", "IShdc0,0,2");
        Device.Send("0,0,2INtyp");
        EXPECT_ANSWER(Device, "0,0,IScsp", "IScsp0,0,1");
        Device.Send("0,0,3INtyp");
        EXPECT_ANSWER(Device, "0,0,IScsp", "IScsp0,0,0");
        Device.Send("0,0,1INtyp");
        EXPECT_ANSWER(Device, "0,0,IScsp", "IScsp0,0,28");

        // Internal rate in master mode, then frame lock on the genlock.
        Device.Send("8IRmar");
        EXPECT_ANSWER(Device, "IRvfr", "IRvfr59940");
        Device.Send("0IRmar");
        EXPECT_ANSWER(Device, "IRvfr", "IRvfr23970");
        Device.Send("1IRsel");
        EXPECT_ANSWER(Device, "IRsta", "IRsta1");
        QCOMPARE(Read(Device, "FRfrv"), QByteArray("FRfrv60000"));
        QCOMPARE(Read(Device, "FRfrh"), QByteArray("FRfrh67500"));
        QCOMPARE(Read(Device, "FRfva"), QByteArray("FRfva1"));
        QCOMPARE(Read(Device, "IRvfr"), QByteArray("IRvfr60000"));
        Device.Send("2FRftr");
        EXPECT_ANSWER(Device, "FRfva", "FRfva2");
        QCOMPARE(Read(Device, "IRvfr"), QByteArray("IRvfr60000"));

        // HDR defaults of an SDR output, then HDR10.
        QCOMPARE(Read(Device, "5,0,OHhmc"), QByteArray("OHhmc5,0,100"));
        QCOMPARE(Read(Device, "5,0,OHhma"), QByteArray("OHhma5,0,25"));
        QCOMPARE(Read(Device, "5,0,OHhim"), QByteArray("OHhim5,0,0"));
        QCOMPARE(Read(Device, "5,0,OHhpa"), QByteArray("OHhpa5,0,64000"));
        QCOMPARE(Read(Device, "5,0,OHhva"), QByteArray("OHhva5,0,1"));
        Device.Send("5,2OHcfg");
        EXPECT_ANSWER(Device, "5,0,OHhty", "OHhty5,0,2");
        QCOMPARE(Read(Device, "5,0,OHssy"), QByteArray("OHssy5,0,1"));
        QCOMPARE(Read(Device, "5,0,OHhim"), QByteArray("OHhim5,0,50"));
        // An HDR10 output fed by SDR processing with nit level "AUTO" runs at 200 nits.
        EXPECT_ANSWER(Device, "5,0,OHhmm", "OHhmm5,0,200");

        // Audio status follows the audio mode; Dante ready; every mode offered.
        Device.Send("0,0,0OPaum");
        EXPECT_ANSWER(Device, "0,0,OPams", "OPams0,0,1");
        Device.Send("0,0,5OPaum");
        EXPECT_ANSWER(Device, "0,0,OPams", "OPams0,0,9");
        QCOMPARE(Read(Device, "DTgls"), QByteArray("DTgls2"));
        QCOMPARE(Read(Device, "63,DTcav"), QByteArray("DTcav63,1"));
        QCOMPARE(Read(Device, "0,0,MPaua"), QByteArray("MPaua0,0,[1;1;1;1;1;1]"));
        QCOMPARE(Read(Device, "1,0,MPaua"), QByteArray("MPaua1,0,[1;1;1;1;1;1]"));
        QCOMPARE(Device.Shutdown(2), 0);
    }

    // An input card without its second board: four inputs, four error traces.
    void inputCardWithOneBoard()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        Session.SetCards("[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\n");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        for (int Input = 0; Input < 8; ++Input)
        {
            QByteArray const Index = QByteArray::number(Input) + ",0,";
            bool const Plug = Input < 4;
            QCOMPARE(Read(Device, Index + "INplt"), "INplt" + Index + (Plug ? "1" : "0"));
            QCOMPARE(Read(Device, Index + "EIpge"), "EIpge" + Index + (Plug ? "1" : "0"));
            QCOMPARE(Read(Device, QByteArray::number(Input) + ",INava"),
                     "INava" + QByteArray::number(Input) + "," + (Plug ? "1" : "0"));
        }
        DrxTest::WaitFor([&] { return Session.ErrorTrace().count("This type isn't supported") >= 4; });
        QString const Errors = Session.ErrorTrace();
        QCOMPARE(Errors.count("MACHINE_CONFIG/MACHINE_CONFIG_ClassDeviceInit InitInput() Line "), 4);
        QCOMPARE(Errors.count("This type isn't supported"), 4);
        QCOMPARE(Device.Shutdown(2), 0);
    }

    void oneFrameCard()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        Session.SetCards("[FRAME_1]\nCARD_TYPE=5\n");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        for (int Still = 0; Still < 48; ++Still)
            QCOMPARE(Read(Device, QByteArray::number(Still) + ",SSava"),
                     "SSava" + QByteArray::number(Still) + "," + (Still < 24 ? "1" : "0"));
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestMachineEndToEnd)
#include "tst_machine_e2e.moc"
