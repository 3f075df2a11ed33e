#include "drxdevice.h"
#include "drxtest.h"

#include <QFileInfo>
#include <memory>

namespace
{
// The thirteen infoframe fields: bank code, output plug code.
QList<QPair<QByteArray, QByteArray>> const Fields{
    {"LHhty", "nOhty"}, {"LHhpa", "nOhpa"}, {"LHhpb", "nOhpb"}, {"LHhpc", "nOhpc"}, {"LHhpd", "nOhpd"},
    {"LHhpe", "nOhpe"}, {"LHhpf", "nOhpf"}, {"LHhwx", "nOhwx"}, {"LHhwy", "nOhwy"}, {"LHhmm", "nOhmm"},
    {"LHhim", "nOhim"}, {"LHhmc", "nOhmc"}, {"LHhma", "nOhma"}};

// A 25-bit nit array as QVP writes it, bits First to Last set.
QByteArray NitBits(int First, int Last)
{
    QList<QByteArray> Bits;
    for (int n = 0; n < 25; ++n)
        Bits << (n >= First && n <= Last ? "1" : "0");
    return "[" + Bits.join(';') + "]";
}

// The value of an answer: what follows the code and the indexes.
QByteArray Value(QByteArray const &Answer, int Indexes)
{
    QByteArray Rest = Answer.mid(5);
    for (int n = 0; n < Indexes; ++n)
        Rest = Rest.mid(Rest.indexOf(',') + 1);
    return Rest;
}
} // namespace

// The real draxim over QVP: the processing HDR state, an input's LUT decision
// and the HDR infoframe library.
class TestHdrDevice : public QObject
{
    Q_OBJECT
    DrxTest::Session Session;
    std::unique_ptr<DrxTest::Device> Device;

    QByteArray Ask(QByteArray const &Line, QByteArray const &Code) { return Device->Ask(Line, Code, 10000); }

    // Waits until reading Line answers Expected.
    bool Reads(QByteArray const &Line, QByteArray const &Expected)
    {
        return DrxTest::WaitFor([&] { return Ask(Line, Expected.left(5)) == Expected; }, 20000);
    }

    // The nit levels set in the processing's nit support, from its answer.
    QByteArray NitSupport() { return Ask("IGnls", "IGnls"); }

private slots:
    void initTestCase()
    {
        Device.reset(new DrxTest::Device);
        QVERIFY(Device->Start(Session));
        QVERIFY(Device->WaitReady());
        QVERIFY(QFileInfo(Session.FilePath("QV_USER_LIB/LutLibrary/Conv")).isDir());
        Device->Send("1SYint");
    }
    void cleanupTestCase()
    {
        if (Device)
            QCOMPARE(Device->Shutdown(2), 0);
    }

    void processingState()
    {
        QByteArray const Clear = "IGnls" + NitBits(1, 0);
        QByteArray const Hdr10 = "IGnls" + NitBits(1, 23);
        QVERIFY(Reads("IGnls", Clear));
        Device->Send("2IGcfg");
        QVERIFY(Reads("IGhmd", "IGhmd2"));
        QVERIFY(Reads("IGnls", Hdr10));
        Device->Send("0IGdre");
        QVERIFY(Reads("IGhmd", "IGhmd1"));
        QVERIFY(Reads("IGsnv", "IGsnv1"));
        QVERIFY(Reads("IGnls", Clear));
        Device->Send("1IGdre");
        Device->Send("17IGnlv");
        QVERIFY(Reads("IGsnv", "IGsnv17"));
        QVERIFY(Reads("IGhmd", "IGhmd2"));
        QVERIFY(Reads("IGnls", Hdr10));
        Device->Send("3IGcfg");
        QVERIFY(Reads("IGhmd", "IGhmd3"));
        QVERIFY(Reads("IGsnv", "IGsnv10"));
        QVERIFY(Reads("IGnls", Clear));
        Device->Send("5IGnlv");
        // A request to the infoframe library, served on the same thread after the nit request.
        Device->Send("9,1LHups");
        QVERIFY(Reads("9,LHval", "LHval9,1"));
        QVERIFY(Reads("IGnlv", "IGnlv5"));
        QVERIFY(Reads("IGsnv", "IGsnv10"));
        QVERIFY(Reads("IGhmd", "IGhmd3"));
        QVERIFY(Reads("IGnls", Clear));
    }

    // Input 0's conversion LUT decision when forced to HDR10 into SDR processing.
    void inputDecision()
    {
        QVERIFY(Reads("0,0,INpav", "INpav0,0,1"));
        Device->Send("1IGcfg");
        QVERIFY(Reads("IGhmd", "IGhmd1"));
        QByteArray const Before = Ask("0,0,INhns", "INhns");
        QCOMPARE(Before, "INhns0,0," + NitBits(1, 0));
        Device->Send("0,0,2INhcf");
        QVERIFY(Reads("0,0,INhsm", "INhsm0,0,2"));
        QVERIFY(DrxTest::WaitFor([&] { return Ask("0,0,INhns", "INhns") != Before; }, 20000));
        QVERIFY(Reads("0,0,INhns", "INhns0,0," + NitBits(0, 23)));
        QVERIFY(Reads("0,0,nIpty", "nIpty0,0,8"));
        QVERIFY(Reads("0,0,nIphe", "nIphe0,0,1"));
        QVERIFY(Reads("0,0,INcli", "INcli0,0,0"));
        Device->Send("0,0,0INhcf");
        QVERIFY(DrxTest::WaitFor([&] { return Ask("0,0,INhns", "INhns") == Before; }, 20000));
        QVERIFY(Reads("0,0,nIphe", "nIphe0,0,0"));
    }

    void infoframeLibrary()
    {
        Device->Pending();
        Device->Send("5,2,1LHlin");
        QCOMPARE(Device->WaitLine("LHist5,", 20000), QByteArray("LHist5,1"));
        QByteArray const Final = Device->WaitLine("LHist5,", 20000);
        // Every input of the simulated device carries a valid infoframe: the capture succeeds.
        QCOMPARE(Final, QByteArray("LHist5,2"));
        for (auto const &Field : Fields.mid(1, 2))
            QCOMPARE(Value(Ask("5," + Field.first, Field.first), 1),
                     Value(Ask("2,0," + QByteArray(Field.first).replace("LH", "IS"), "IS"), 2));
        QCOMPARE(Ask("5,LHval", "LHval5"), QByteArray("LHval5,1"));

        Device->Send("7,2LHhty");
        Device->Send("7,1LHups");
        QVERIFY(Reads("7,LHval", "LHval7,1"));
        Device->Send("0,0,7OHifs");
        QVERIFY(Reads("7,LHusd", "LHusd7,1"));
        for (auto const &Field : Fields)
            QVERIFY(DrxTest::WaitFor(
                [&] {
                    return Value(Ask("0,0," + Field.second, Field.second), 2) ==
                           Value(Ask("7," + Field.first, Field.first), 1);
                },
                20000));
        QCOMPARE(Value(Ask("0,0,nOhty", "nOhty"), 2), QByteArray("2"));

        Device->Send("5,\"Foo\"LHlab");
        Device->Send("100,\"Def\"LHlab");
        QVERIFY(Reads("5,LHlab", "LHlab5,\"Foo\""));
        Device->Send("1LHeal");
        QVERIFY(Reads("5,LHval", "LHval5,0"));
        QVERIFY(Reads("5,LHlab", "LHlab5,\"\""));
        QCOMPARE(Ask("100,LHlab", "LHlab100"), QByteArray("LHlab100,\"Def\""));
        // The slots are erased one after the other: slot 7 after slot 5.
        QVERIFY(Reads("7,LHval", "LHval7,0"));
        // Erasing leaves the outputs: output 0 keeps slot 7 counted.
        QCOMPARE(Ask("7,LHusd", "LHusd7"), QByteArray("LHusd7,1"));
    }
};

DRX_TEST(TestHdrDevice)
#include "tst_hdr_device.moc"
