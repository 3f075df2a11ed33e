#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QJsonObject>

namespace
{
// One value over QVP: "<code>" or "<index>,<code>", answered "<code>[<index>,]<value>".
QByteArray Get(DrxTest::Device &D, QByteArray const &Code, QByteArray const &Index = QByteArray())
{
    QByteArray const Prefix = Index.isEmpty() ? Code : Code + Index + ",";
    QByteArray const Answer = D.Ask(Index.isEmpty() ? Code : Index + "," + Code, Prefix);
    return Answer.isEmpty() ? QByteArray("<no answer>") : Answer.mid(Prefix.size());
}

// The managers serve a write from their event loop: ask until the answer is
// the expected one (20 s at most), then compare.
#define EXPECT_VALUE(D, Code, Index, Expected)                                                                     \
    do                                                                                                             \
    {                                                                                                              \
        DrxTest::WaitFor([&] { return Get(D, Code, Index) == QByteArray(Expected); }, 20000);                      \
        QCOMPARE(Get(D, Code, Index) + " " + Code + " " + Index, QByteArray(Expected) + " " + Code + " " + Index); \
    } while (0)

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}
}

// The inputs of a started draxim over QVP, on the launcher's default session:
// format names, setting memories kept over a restart, memories that follow
// their source, resets and deletion, and the input pre-configuration.
class TestInputsEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void inputsOverRestarts()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());

            // Input 0 carries 1080p at 60 Hz, named once synchronised.
            EXPECT_VALUE(D, "IScfo", "0,0", "13");
            QCOMPARE(Get(D, "IScfn", "0,0"), QByteArray("\"HDTV 1080p 60Hz\""));
            // A new applied rate renames the signal.
            D.Send("0,8IChrt");
            D.Send("1ICupd");
            EXPECT_VALUE(D, "IScfn", "0,0", "\"HDTV 1080p 59.94Hz\"");
            D.Send("0,9IChrt");
            D.Send("1ICupd");
            EXPECT_VALUE(D, "IScfn", "0,0", "\"HDTV 1080p 60Hz\"");
            EXPECT_VALUE(D, "ISffi", "0,0", "60000");

            // The first setting away from its default creates memory 1.
            QCOMPARE(Get(D, "ISsnu", "0,0"), QByteArray("0"));
            D.Send("0,0,129IEbri");
            EXPECT_VALUE(D, "SMval", "1", "1");
            QCOMPARE(Get(D, "SMbri", "1"), QByteArray("129"));
            QCOMPARE(Get(D, "SMage", "1"), QByteArray("1"));
            QCOMPARE(Get(D, "SMalu", "1"), QByteArray("1"));
            QCOMPARE(Get(D, "SMidf", "1"), QByteArray("60000"));
            QCOMPARE(Get(D, "SMidl", "1"), QByteArray("67500"));
            QCOMPARE(Get(D, "SMici", "1"), QByteArray("0"));
            QCOMPARE(Get(D, "ISsnu", "0,0"), QByteArray("1"));
            QCOMPARE(Get(D, "SMval", "2"), QByteArray("0"));
            // Inputs with default settings make no memory.
            QCOMPARE(Get(D, "ISsnu", "1,0"), QByteArray("0"));
            QCOMPARE(D.Shutdown(2), 0);
        }
        // What the bank holds of memory 1 (linear index 0).
        QCOMPARE(Session.BankValues("xSETMEM_BRIGHTNESS").value("0").toInt(), 129);
        QCOMPARE(Session.BankValues("xSETMEM_IS_VALID").value("0").toBool(), true);
        QCOMPARE(Session.BankValues("xSETMEM_IS_VALID").keys(), QStringList({"0"}));
        QCOMPARE(Session.BankValues("xSETMEM_ID_FREQ_FIELD").value("0").toInt(), 60000);
        QCOMPARE(Session.BankValues("xSETMEM_AGE_LAST_USED").value("0").toInt(), 1);
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());

            // The recalled memory reaches input 0 again, as a load.
            EXPECT_VALUE(D, "IEbri", "0,0", "129");
            QCOMPARE(Get(D, "ISsnu", "0,0"), QByteArray("1"));
            QCOMPARE(Get(D, "SMage", "1"), QByteArray("2"));
            QCOMPARE(Get(D, "SMalu", "1"), QByteArray("2"));

            // Memories of a source number follow the source to another input.
            D.Send("0,0,17INsrc");
            EXPECT_VALUE(D, "ISsnu", "0,0", "2");
            QCOMPARE(Get(D, "SMids", "2"), QByteArray("17"));
            QCOMPARE(Get(D, "SMbri", "2"), QByteArray("129"));
            D.Send("1,0,17INsrc");
            EXPECT_VALUE(D, "ISsnu", "1,0", "2");
            QCOMPARE(Get(D, "IEbri", "1,0"), QByteArray("129"));
            D.Send("0,0,140IEbri");
            EXPECT_VALUE(D, "IEbri", "1,0", "140");
            QCOMPARE(Get(D, "SMbri", "2"), QByteArray("140"));
            D.Send("1,0,18INsrc");
            EXPECT_VALUE(D, "ISsnu", "1,0", "3");
            QCOMPARE(Get(D, "SMids", "3"), QByteArray("18"));
            D.Send("1,0,17INsrc");
            EXPECT_VALUE(D, "ISsnu", "1,0", "2");
            QCOMPARE(Get(D, "IEbri", "1,0"), QByteArray("140"));
            D.Send("0,0,150IEbri");
            EXPECT_VALUE(D, "IEbri", "1,0", "150");

            // A reset writes through the memory in use to its other input.
            D.Send("0,0,1IEdef");
            EXPECT_VALUE(D, "IEbri", "0,0", "128");
            EXPECT_VALUE(D, "SMbri", "2", "128");
            EXPECT_VALUE(D, "IEbri", "1,0", "128");
            D.Send("0,0,131IEbri");
            EXPECT_VALUE(D, "IEbri", "1,0", "131");
            D.Send("0,0,0IEdef");
            D.Collect(300);
            QCOMPARE(Get(D, "IEbri", "0,0"), QByteArray("131"));

            // Deleting every memory detaches and resets every input.
            D.Send("1SMdla");
            EXPECT_VALUE(D, "SMval", "2", "0");
            for (QByteArray Slot : {"1", "2", "3"})
                EXPECT_VALUE(D, "SMval", Slot, "0");
            for (QByteArray Input : {"0,0", "1,0", "5,0"})
            {
                EXPECT_VALUE(D, "ISsnu", Input, "0");
                EXPECT_VALUE(D, "IEbri", Input, "128");
            }
            QCOMPARE(Get(D, "SMbri", "2"), QByteArray("128"));

            // A group input 3 may not head: error, input refused, no apply.
            D.Send("3,1IPgrp");
            D.Send("1IPupd");
            EXPECT_VALUE(D, "IPser", "", "1");
            QCOMPARE(Get(D, "IPsgl", "3"), QByteArray("0"));
            QCOMPARE(Get(D, "IPsgl", "0"), QByteArray("2"));
            D.Send("1IPapl");
            D.Collect(400);
            QCOMPARE(Get(D, "ICgrp", "3"), QByteArray("0"));

            // Auto-detect proposes the detected 1080p at its measured rate.
            D.Send("0,10IPhfr");
            EXPECT_VALUE(D, "IPhfr", "0", "10");
            D.Send("0,1IPaud");
            EXPECT_VALUE(D, "IPhfr", "0", "14");
            QCOMPARE(Get(D, "IPhrt", "0"), QByteArray("9"));

            // An applied format written directly is recalled at the next start.
            D.Send("0,10IChfr");
            EXPECT_VALUE(D, "IChfr", "0", "10");
            QCOMPARE(D.Shutdown(2), 0);
        }
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            EXPECT_VALUE(D, "IPhfr", "0", "10");
            EXPECT_VALUE(D, "ICsgl", "0", "2");
            EXPECT_VALUE(D, "IScfn", "0,0", "\"HDTV 720p 60Hz\"");
            QCOMPARE(Get(D, "IScfo", "0,0"), QByteArray("10"));
            QCOMPARE(D.Shutdown(2), 0);
        }
        QVERIFY2(!Session.ErrorTrace().contains("INPUT/"), qPrintable(Session.ErrorTrace()));
    }
};

DRX_TEST(TestInputsEndToEnd)
#include "tst_inputs_e2e.moc"
