#include "drxdevice.h"
#include "drxtest.h"

namespace
{
// Input 1 on layer 1 of buffer A, input 2 on layer 1 of buffer B, then a cut
// of group 0: buffer B on program.
QList<QByteArray> const Show = {"0,0,1,1PRinp", "0,1,1,2PRinp", "0,1SGtfr"};
QByteArray const Keep = "2SMsmd";
QByteArray const Blank = "0SMsmd";

// The echo of a write: its code is the letters ending the line.
QByteArray Code(QByteArray const &Line)
{
    return Line.right(5);
}
}

// The real draxim over QVP: what the screens show (the layers of the preset
// buffers, which buffer is on program) across a reboot, by the start-up screen
// mode and the moment it was chosen.
class TestScreenStateEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void acrossReboot_data();
    void acrossReboot();
};

void TestScreenStateEndToEnd::acrossReboot_data()
{
    QTest::addColumn<QList<QByteArray>>("Lines");
    QTest::addColumn<bool>("Kept");
    QTest::newRow("state before shutdown chosen after the show") << (Show + QList<QByteArray>{Keep}) << true;
    QTest::newRow("the show made after choosing it") << (QList<QByteArray>{Keep} + Show) << true;
    QTest::newRow("blank chosen again after the show")
        << (QList<QByteArray>{Keep} + Show + QList<QByteArray>{Blank}) << false;
    QTest::newRow("blank, the default") << Show << false;
}

void TestScreenStateEndToEnd::acrossReboot()
{
    QFETCH(QList<QByteArray>, Lines);
    QFETCH(bool, Kept);
    DrxTest::Session S;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        for (QByteArray const &Line : Lines)
            QVERIFY2(D.Ask(Line, Code(Line), 20000).startsWith(Code(Line)), Line.constData());
        QVERIFY(D.WaitAnswer("0,SGsta", "SGsta0,1"));
        // At once: what is still to be saved is saved on the way out.
        QCOMPARE(D.Shutdown(1), 1);
    }
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        if (Kept)
        {
            // Buffer B comes back on program once the screens are configured.
            QVERIFY(D.WaitAnswer("0,SGsta", "SGsta0,1"));
            QCOMPARE(D.Read("0,0,1,PRinp"), QByteArray("PRinp0,0,1,1"));
            QCOMPARE(D.Read("0,1,1,PRinp"), QByteArray("PRinp0,1,1,2"));
        }
        else
        {
            QCOMPARE(D.Read("0,SGsta"), QByteArray("SGsta0,0"));
            QCOMPARE(D.Read("0,0,1,PRinp"), QByteArray("PRinp0,0,1,0"));
            QCOMPARE(D.Read("0,1,1,PRinp"), QByteArray("PRinp0,1,1,0"));
        }
        QCOMPARE(D.Shutdown(2), 0);
    }
}

DRX_TEST(TestScreenStateEndToEnd)
#include "tst_screen_state_e2e.moc"
