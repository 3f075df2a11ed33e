#include "drxdevice.h"
#include "drxtest.h"

namespace
{
// Value of an indexed QVP read: "SSimw0,2048" for ("0,SSimw", "SSimw") gives "2048".
QByteArray Read(DrxTest::Device &D, int N, QByteArray const &Code)
{
    QByteArray const Line = D.Ask(QByteArray::number(N) + "," + Code, Code);
    QByteArray const Prefix = Code + QByteArray::number(N) + ",";
    return Line.startsWith(Prefix) ? Line.mid(Prefix.size()) : "<" + Line + ">";
}

QByteArray ReadGlobal(DrxTest::Device &D, QByteArray const &Code)
{
    QByteArray const Line = D.Ask(Code, Code);
    return Line.startsWith(Code) ? Line.mid(Code.size()) : "<" + Line + ">";
}

// Waits until the value is reached: changes arrive as pushes and answers,
// in an order the test does not rely on.
bool Expect(DrxTest::Device &D, int N, QByteArray const &Code, QByteArray const &Value)
{
    QByteArray Last;
    bool const Ok = DrxTest::WaitFor([&] { return (Last = Read(D, N, Code)) == Value; }, 20000);
    if (!Ok)
        qWarning("%d,%s is %s, not %s", N, Code.constData(), Last.constData(), Value.constData());
    return Ok;
}

bool ExpectGlobal(DrxTest::Device &D, QByteArray const &Code, QByteArray const &Value)
{
    QByteArray Last;
    bool const Ok = DrxTest::WaitFor([&] { return (Last = ReadGlobal(D, Code)) == Value; }, 20000);
    if (!Ok)
        qWarning("%s is %s, not %s", Code.constData(), Last.constData(), Value.constData());
    return Ok;
}

// Bit Format of a slot's format validity ("[0;1;...]" or a number).
int ValidityBit(DrxTest::Device &D, int Slot, int Format)
{
    QByteArray const Value = Read(D, Slot, "SPfva");
    if (!Value.startsWith('['))
        return -1;
    QList<QByteArray> const Bits = Value.mid(1, Value.size() - 2).split(';');
    return Format < Bits.size() ? Bits.at(Format).toInt() : -1;
}

bool Sizes(DrxTest::Device &D, int Slot, QByteArray const &Width, QByteArray const &Height)
{
    for (char const *Code : {"SSimw", "SSfwi", "SSawi"})
        if (!Expect(D, Slot, Code, Width))
            return false;
    for (char const *Code : {"SSimh", "SSfhe", "SSahe"})
        if (!Expect(D, Slot, Code, Height))
            return false;
    return true;
}
}

// The real draxim with one frame card (still slots 0 to 23), driven over
// QVP: slot sizes by mode, the pending and applied format configuration,
// apply and recall, and the applied configuration after a restart.
class TestStillSlotDevice : public QObject
{
    Q_OBJECT

private slots:
    void slotSizesAndFormatConfiguration()
    {
        DrxTest::Session S;
        S.SetCards("[FRAME_1]\nCARD_TYPE=5\n");
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());

            // Sizes by mode.
            D.Send("0,2STmod");
            QVERIFY(Sizes(D, 0, "2048", "1024"));
            QVERIFY(Expect(D, 0, "SSval", "1"));
            QVERIFY(Expect(D, 0, "SSsoc", "0"));
            D.Send("0,0STmod");
            QVERIFY(Sizes(D, 0, "0", "0"));
            QVERIFY(Expect(D, 0, "SSval", "0"));
            D.Send("0,1STmod");
            QVERIFY(Expect(D, 0, "STmod", "1"));
            QVERIFY(Expect(D, 0, "SSval", "0")); // image 1 is empty
            QVERIFY(Sizes(D, 0, "0", "0"));

            // The start-up recall and update have run both passes.
            QVERIFY(Expect(D, 0, "SPsgl", "2"));
            QVERIFY(Expect(D, 23, "SCsgl", "2"));
            QCOMPARE(Read(D, 24, "SCsgl"), QByteArray("0"));
            QVERIFY(ExpectGlobal(D, "SPscg", "0"));
            QCOMPARE(ValidityBit(D, 22, 17), 1);
            QCOMPARE(ValidityBit(D, 23, 17), 0);
            QCOMPARE(ValidityBit(D, 22, 14), 1);
            QCOMPARE(ValidityBit(D, 23, 14), 1);

            // Two neighbouring two-slot frames: the second slot is covered.
            D.Send("4,17SPfor");
            D.Send("5,17SPfor");
            D.Send("1SPupd");
            QVERIFY(Expect(D, 4, "SPsgl", "2"));
            QVERIFY(Expect(D, 5, "SPsgl", "0"));
            QVERIFY(ExpectGlobal(D, "SPser", "0"));
            QVERIFY(ExpectGlobal(D, "SPscg", "1"));

            // A frame across the card boundary is an error; apply does nothing.
            D.Send("23,17SPfor");
            D.Send("1SPupd");
            QVERIFY(ExpectGlobal(D, "SPser", "1"));
            D.Send("1SPapl");
            QTest::qWait(600);
            QCOMPARE(Read(D, 4, "SCfor"), QByteArray("14"));
            QCOMPARE(Read(D, 4, "SCcap"), QByteArray("1"));

            // An apply right after an update applies what that update validates.
            D.Send("23,14SPfor");
            D.Send("1SPupd");
            D.Send("1SPapl");
            QVERIFY(Expect(D, 4, "SCfor", "17"));
            QVERIFY(Expect(D, 4, "SCcap", "2"));
            QVERIFY(Expect(D, 5, "SCcap", "2"));
            QVERIFY(Expect(D, 4, "SCsgl", "2"));
            QVERIFY(Expect(D, 5, "SCsgl", "0"));
            QVERIFY(ExpectGlobal(D, "SCser", "0"));
            QVERIFY(ExpectGlobal(D, "SPser", "0"));
            QVERIFY(ExpectGlobal(D, "SPscg", "0"));

            // Recall brings the pending set back to the applied one.
            D.Send("6,17SPfor");
            D.Send("1SPupd");
            QVERIFY(ExpectGlobal(D, "SPscg", "1"));
            D.Send("1SPrcl");
            QVERIFY(Expect(D, 6, "SPfor", "14"));
            QVERIFY(Expect(D, 4, "SPfor", "17"));
            QVERIFY(ExpectGlobal(D, "SPscg", "0"));
            QCOMPARE(D.Shutdown(), 0);
        }

        // The applied set is stored: the next start recalls it into pending.
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(Read(D, 4, "SCfor"), QByteArray("17"));
        QCOMPARE(Read(D, 4, "SCcap"), QByteArray("2"));
        QVERIFY(Expect(D, 4, "SPfor", "17"));
        QVERIFY(Expect(D, 4, "SCsgl", "2"));
        QVERIFY(Expect(D, 5, "SPsgl", "0"));
        QVERIFY(Expect(D, 4, "SPscy", "2"));
        QVERIFY(Expect(D, 0, "STmod", "1"));
        QCOMPARE(D.Shutdown(), 0);
    }
};

DRX_TEST(TestStillSlotDevice)
#include "tst_still_slot_device.moc"
