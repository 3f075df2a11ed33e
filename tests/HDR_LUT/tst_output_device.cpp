#include "drxdevice.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include <QFileInfo>
#include <memory>

namespace
{
int const Outputs = 24;
}

// The real draxim over QVP: the outputs' conversion validity arrays follow the
// conversion library and the processing colour space, and an output takes a
// library conversion LUT.
class TestOutputDevice : public QObject
{
    Q_OBJECT
    DrxTest::Session Session;
    std::unique_ptr<DrxTest::Device> Device;

    // The answer to Line whose code and indexes are those asked.
    QByteArray Ask(QByteArray const &Indexes, QByteArray const &Code)
    {
        return Device->Ask(Indexes + Code, Code + Indexes, 10000);
    }
    bool Reads(QByteArray const &Indexes, QByteArray const &Code, QByteArray const &Value)
    {
        return DrxTest::WaitFor([&] { return Ask(Indexes, Code) == Code + Indexes + Value; }, 20000);
    }
    // Bit 0 of output O's conversion validity array, from "OHlva<o>,[b0;b1;...]".
    int ValidityBit0(int O)
    {
        QByteArray const Index = QByteArray::number(O) + ",";
        QByteArray const Answer = Ask(Index, "OHlva");
        QByteArray const Prefix = "OHlva" + Index + "[";
        return Answer.startsWith(Prefix) ? Answer.at(Prefix.size()) - '0' : -1;
    }
    bool AllValidityBits(int Expected)
    {
        return DrxTest::WaitFor(
            [&] {
                for (int O = 0; O < Outputs; ++O)
                    if (ValidityBit0(O) != Expected)
                        return false;
                return true;
            },
            20000);
    }

private slots:
    void initTestCase()
    {
        DrxTest::WriteFile(Session.FilePath("QV_APPS/webapp-bundle/uploads/conv.cube"),
                           HdrTest::Cube3D(17, [](int i, int j, int k) {
                               return HdrTest::VALUE{i / 16.0f, j / 16.0f, k / 16.0f, 1.0f};
                           }));
        Device.reset(new DrxTest::Device);
        QVERIFY(Device->Start(Session));
        QVERIFY(Device->WaitReady());
    }
    void cleanupTestCase()
    {
        if (Device)
            QCOMPARE(Device->Shutdown(2), 0);
    }

    void conversionLutOnAnOutput()
    {
        QVERIFY(Reads("", "IGhmd", "1"));
        QCOMPARE(Ask("", "IGcol"), QByteArray("IGcol0"));
        // The outputs' signals in BT.709: an HD format's automatic colour space is RGB BT.2020.
        for (int O = 0; O < Outputs; ++O)
            Device->Send(QByteArray::number(O) + ",0,1OUcol");
        for (int O = 0; O < Outputs; ++O)
            QVERIFY(DrxTest::WaitFor(
                [&] {
                    QByteArray const Answer = Ask(QByteArray::number(O) + ",0,", "OPsco");
                    return Answer.endsWith(",1") || Answer.endsWith(",0") || Answer.endsWith(",2");
                },
                20000));
        // A conversion import with the default colour spaces and HDR types: BT.709 SDR to BT.709 SDR.
        Ask("", "\"uploads/conv.cube\"LInam");
        Device->Pending();
        Device->Send("1LIreq");
        QCOMPARE(Device->WaitLine("LIsta", 20000), QByteArray("LIsta1"));
        QCOMPARE(Device->WaitLine("LIsta", 20000), QByteArray("LIsta2"));
        QVERIFY(Reads("0,", "LLval", "1"));
        QVERIFY(AllValidityBits(1));

        // BT.2020 processing: the LUT no longer fits any output.
        Device->Send("1IGcol");
        QVERIFY(AllValidityBits(0));
        Device->Send("0IGcol");
        QVERIFY(AllValidityBits(1));

        int Available = -1;
        for (int O = 0; O < Outputs && Available < 0; ++O)
            if (Ask(QByteArray::number(O) + ",0,", "OPsav") == "OPsav" + QByteArray::number(O) + ",0,1")
                Available = O;
        QVERIFY2(Available >= 0, "no output available");
        QByteArray const O = QByteArray::number(Available) + ",";
        QCOMPARE(Ask("0,", "LLusd"), QByteArray("LLusd0,0"));
        Device->Send(O + "1OHlen");
        Device->Send(O + "0OHlsr");
        QVERIFY(Reads(O, "OHcli", "1"));
        QVERIFY(Reads(O, "OHcla", "1"));
        QVERIFY(Reads(O, "OHlst", "0"));
        QVERIFY(Reads("0,", "LLusd", "1"));

        // Back to the automatic choice: the slot is released.
        Device->Send(O + "0OHlen");
        QVERIFY(Reads(O, "OHcli", "0"));
        QVERIFY(Reads(O, "OHcla", "0"));
        QVERIFY(Reads("0,", "LLusd", "0"));
    }
};

DRX_TEST(TestOutputDevice)
#include "tst_output_device.moc"
