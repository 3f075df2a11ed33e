#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QJsonDocument>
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

// Sends a request and waits for the line that ends its handling.
bool Request(DrxTest::Device &D, QByteArray const &Line, QByteArray const &Last)
{
    D.Pending();
    D.Send(Line);
    return !D.WaitLine(Last).isEmpty();
}

// The stored values of a persistent variable in the main bank: index -> value.
QJsonObject BankValues(DrxTest::Session const &S, QString const &Name)
{
    return S.BankValues(Name);
}

// The 19 slot variables of a custom format slot and their default values.
QList<QPair<QByteArray, QByteArray>> const SlotDefaults{
    {"OCbna", "\"\""}, {"OCnam", "\"\""},  {"OCmod", "0"},  {"OCrdb", "0"},    {"OCfhs", "136"},
    {"OChpo", "0"},    {"OChbp", "160"},   {"OChfp", "24"}, {"OCfht", "1024"}, {"OChto", "1344"},
    {"OCvsy", "6"},    {"OCvpo", "0"},     {"OCvbp", "29"}, {"OCvfp", "3"},    {"OCvua", "768"},
    {"OCvto", "0"},    {"OCfra", "60000"}, {"OCcap", "0"},  {"OCwst", "0"}};

QByteArray EditValidities(DrxTest::Device &D, int Slot)
{
    QByteArray Bits;
    for (int Input = 0; Input < 32; ++Input)
        Bits += Get(D, "EIfcv", QByteArray::number(Input) + ",0," + QByteArray::number(Slot));
    return Bits;
}
}

// The custom output formats on the real draxim, driven over QVP, with the
// saved slot checked in the memory bank and after a restart.
class TestCustomFormatsDevice : public QObject
{
    Q_OBJECT
private slots:
    void composeCheckSaveLoadAndRestart()
    {
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        QByteArray const AllTrue(32, '1'), AllFalse(32, '0');
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            QCOMPARE(Get(D, "CCcst"), QByteArray("0"));

            // Full custom check of the default area.
            QCOMPARE(D.Ask("1CCmod", "CCmod"), QByteArray("CCmod1"));
            QCOMPARE(Get(D, "CCcst"), QByteArray("3"));
            QVERIFY(Request(D, "1CCcrq", "CCcst2"));
            QCOMPARE(Get(D, "CChto"), QByteArray("1344"));
            QCOMPARE(Get(D, "CCvto"), QByteArray("806"));
            QCOMPARE(Get(D, "CCpfs"), QByteArray("64995840"));
            QCOMPARE(Get(D, "CClfs"), QByteArray("48360"));
            QCOMPARE(Get(D, "CCbns"), QByteArray("\"1024x768 60Hz\""));
            QCOMPARE(Get(D, "CCcap"), QByteArray("1"));
            QCOMPARE(Get(D, "CCcsr"), QByteArray("1"));
            QCOMPARE(Get(D, "CCcst"), QByteArray("2"));

            // A write of false does nothing; true twice fires twice.
            D.Pending();
            D.Send("0CCcrq");
            for (QByteArray const &Line : D.Collect(300))
                QVERIFY2(!Line.startsWith("CCcst"), Line.constData());
            D.Send("1CCcrq");
            D.Send("1CCcrq");
            QVERIFY(!D.WaitLine("CCcst2").isEmpty());
            QVERIFY(!D.WaitLine("CCcst2").isEmpty());

            // Save into slot 3.
            QCOMPARE(Get(D, "OCwst", "3"), QByteArray("0"));
            QVERIFY(Request(D, "3,1CCsfo", "EIfcv31,0,3,1"));
            QCOMPARE(Get(D, "OCwst", "3"), QByteArray("1"));
            QCOMPARE(Get(D, "OChto", "3"), QByteArray("1344"));
            QCOMPARE(Get(D, "OCvto", "3"), QByteArray("806"));
            QCOMPARE(Get(D, "OCbna", "3"), QByteArray("\"1024x768 60Hz\""));
            QCOMPARE(Get(D, "ERecv", "3"), QByteArray("1"));
            QCOMPARE(EditValidities(D, 3), AllTrue);
            QCOMPARE(Get(D, "ERecv", "2"), QByteArray("0"));
            // Saving again into the set slot: false, then true.
            QVERIFY(Request(D, "3,1CCsfo", "CCsfo3,1"));
            QVERIFY(!D.WaitLine("OCwst3,0").isEmpty());
            QVERIFY(!D.WaitLine("OCwst3,1").isEmpty());

            // Out of the editing limits: refused, the value stays.
            QCOMPARE(D.Ask("8193CCfht", "E1"), QByteArray("E13"));
            QCOMPARE(Get(D, "CCfht"), QByteArray("1024"));

            // CVT mode rounds the width down at the next check; a save while modified does nothing.
            QCOMPARE(D.Ask("0CCmod", "CCmod"), QByteArray("CCmod0"));
            QCOMPARE(D.Ask("1366CCfht", "CCfht"), QByteArray("CCfht1366"));
            QCOMPARE(Get(D, "CCcst"), QByteArray("3"));
            D.Send("4,1CCsfo");
            D.Collect(300);
            QCOMPARE(Get(D, "OCwst", "4"), QByteArray("0"));
            QVERIFY(Request(D, "1CCcrq", "CCcst2"));
            QCOMPARE(Get(D, "CCfht"), QByteArray("1360"));
            QCOMPARE(Get(D, "CCcsr"), QByteArray("1"));

            // A check that ends "FREQ_PIX_TOO_LOW" cannot be saved: 640 x 400 at 22 Hz with
            // the porches the CVT check wrote back.
            QCOMPARE(D.Ask("1CCmod", "CCmod"), QByteArray("CCmod1"));
            QCOMPARE(D.Ask("640CCfht", "CCfht"), QByteArray("CCfht640"));
            QCOMPARE(D.Ask("400CCvua", "CCvua"), QByteArray("CCvua400"));
            QCOMPARE(D.Ask("22000CCfra", "CCfra"), QByteArray("CCfra22000"));
            QVERIFY(Request(D, "1CCcrq", "CCcst2"));
            QVERIFY(Get(D, "CCpfs").toULongLong() < 10000000);
            QCOMPARE(Get(D, "CCcsr"), QByteArray("3"));
            D.Send("5,1CCsfo");
            D.Collect(300);
            QCOMPARE(Get(D, "OCwst", "5"), QByteArray("0"));

            // Load template 1920_1080_59HZ94.
            QVERIFY(Request(D, "143,1CClft", "CCcst3"));
            QList<QPair<QByteArray, QByteArray>> const Loaded{{"CCfhs", "44"},    {"CChbp", "148"},
                                                              {"CChfp", "88"},    {"CCfht", "1920"},
                                                              {"CChto", "2200"},  {"CCvsy", "5"},
                                                              {"CCvbp", "36"},    {"CCvfp", "4"},
                                                              {"CCvua", "1080"},  {"CCvto", "1125"},
                                                              {"CCfra", "59940"}, {"CCpfs", "148351648"},
                                                              {"CClfs", "67433"}, {"CCbns", "\"1920x1080 59.94Hz\""},
                                                              {"CCmod", "1"},     {"CCcst", "3"}};
            for (auto const &Pair : Loaded)
                QCOMPARE(Get(D, Pair.first) + " " + Pair.first, Pair.second + " " + Pair.first);
            QCOMPARE(D.Shutdown(2), 0);
        }
        // What the bank holds of slot 3.
        QCOMPARE(BankValues(Session, "xCUSTOM_FORMAT_WAS_SETTED").value("3").toBool(), true);
        QCOMPARE(BankValues(Session, "xCUSTOM_FORMAT_VTOTAL").value("3").toInt(), 806);
        QCOMPARE(BankValues(Session, "xCUSTOM_FORMAT_GENE_MODE").value("3").toString(), QString("FULL")); // by name
        QCOMPARE(BankValues(Session, "xCUSTOM_FORMAT_BASENAME").value("3").toString(), QString("1024x768 60Hz"));
        QCOMPARE(BankValues(Session, "xCUSTOM_FORMAT_WAS_SETTED").keys(), QStringList({"3"}));
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            QCOMPARE(Get(D, "OCwst", "3"), QByteArray("1"));
            QCOMPARE(Get(D, "OChto", "3"), QByteArray("1344"));
            QCOMPARE(Get(D, "OCvto", "3"), QByteArray("806"));
            QCOMPARE(Get(D, "OCcap", "3"), QByteArray("1"));
            QCOMPARE(Get(D, "ERecv", "3"), QByteArray("1"));
            QCOMPARE(EditValidities(D, 3), AllTrue);
            // The editing area starts from its defaults.
            QList<QPair<QByteArray, QByteArray>> const Area{
                {"CCcst", "0"},    {"CCmod", "0"}, {"CCfht", "1024"}, {"CCvua", "768"}, {"CCfra", "60000"},
                {"CChto", "1344"}, {"CCvto", "0"}, {"CCpfs", "0"},    {"CCcsr", "0"},   {"CCbns", "\"\""}};
            for (auto const &Pair : Area)
                QCOMPARE(Get(D, Pair.first) + " " + Pair.first, Pair.second + " " + Pair.first);

            // Delete slot 3: the 19 slot variables back to their defaults, both validities clear.
            QVERIFY(Request(D, "3,1OCdel", "EIfcv31,0,3,0"));
            for (auto const &Pair : SlotDefaults)
                QCOMPARE(Get(D, Pair.first, "3") + " " + Pair.first, Pair.second + " " + Pair.first);
            QCOMPARE(Get(D, "ERecv", "3"), QByteArray("0"));
            QCOMPARE(EditValidities(D, 3), AllFalse);
            QCOMPARE(D.Shutdown(2), 0);
        }
        QVERIFY(BankValues(Session, "xCUSTOM_FORMAT_WAS_SETTED").isEmpty());
        QVERIFY(BankValues(Session, "xCUSTOM_FORMAT_VTOTAL").isEmpty());
        QVERIFY2(!Session.ErrorTrace().contains("FORMATS/"), qPrintable(Session.ErrorTrace()));
    }
};

DRX_TEST(TestCustomFormatsDevice)
#include "tst_e2e.moc"
