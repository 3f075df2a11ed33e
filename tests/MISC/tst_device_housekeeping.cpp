// The real draxim: start-up version lines, clock and time zone, button
// controllers and shutdown requests over QVP.
#include "drxdevice.h"
#include "drxtest.h"
#include "misc_test.h"

#include <QDate>

namespace
{
QByteArray Number(QByteArray const &Answer, QByteArray const &Code)
{
    return Answer.startsWith(Code) ? Answer.mid(Code.size()) : QByteArray("<" + Answer + ">");
}
}

class TestDeviceHousekeeping : public QObject
{
    Q_OBJECT
private slots:
    void housekeeping()
    {
        DrxTest::Session S;
        S.SetSetting("VERSION", "1_2_3");
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());

        // Version lines, in this order, before the end of the start-up.
        QVERIFY(DrxTest::WaitFor([&] { return S.InfoTrace().contains("MAIN INIT ENDED"); }));
        QString const Info = S.InfoTrace();
        int const Updater = Info.indexOf("[MAIN][V]xVER_UPDATER;0;INIT;1.2.3\n");
        // No system.ini: the system is this program's; no web bundle description.
        int const System = Info.indexOf("[MAIN][V]xVER_SYSTEM;0;INIT;" DRX_VERSION "\n");
        int const WebApp = Info.indexOf("[MAIN][V]xVER_WEBAPP;0;INIT;\n");
        int const Ended = Info.indexOf("[MAIN][M]MAIN INIT ENDED");
        // No system.ini: the component version check says so once, as
        // information (the usual session has none), and stays idle.
        QString const NoFile = "The configuration file for component version doesn't exists or is not readable!";
        QCOMPARE(S.InfoTrace().count("MISC/MISC_ComponentVersionManager CLASS_COMPONENT_VERSION_MANAGER() Line "), 1);
        QCOMPARE(S.InfoTrace().count(NoFile), 1);
        QCOMPARE(S.ErrorTrace().count("MISC/MISC_ComponentVersionManager"), 0);
        QVERIFY2(Updater >= 0 && Updater < System && System < WebApp && WebApp < Ended,
                 qPrintable(Info.split('\n').filter("xVER_").join('\n') + "\n" +
                            Info.split('\n').filter("MAIN INIT").join('\n')));

        // The clock shows the host's date; the settings follow the status.
        QDate const Today = QDate::currentDate();
        // The first tick reads the clock soon after the start.
        QVERIFY(DrxTest::WaitFor([&] { return Number(D.Ask("RTsye", "RTsye"), "RTsye").toInt() == Today.year(); }));
        QCOMPARE(Number(D.Ask("RTsmo", "RTsmo"), "RTsmo").toInt(), Today.month() - 1);
        QCOMPARE(Number(D.Ask("RTsda", "RTsda"), "RTsda").toInt(), Today.day());
        QCOMPARE(D.Ask("RTval", "RTval"), QByteArray("RTval1"));
        for (auto const &Pair : QList<QPair<QByteArray, QByteArray>>{
                 {"RTsye", "RTyea"}, {"RTsmo", "RTmon"}, {"RTsda", "RTday"}, {"RTsho", "RThou"}})
            QCOMPARE(Number(D.Ask(Pair.second, Pair.second), Pair.second),
                     Number(D.Ask(Pair.first, Pair.first), Pair.first));

        // Programming shows the settings as they are; a refresh brings the host's time back.
        // A day and month other than the host's, so that the status changes on any day.
        int const Day = Today.day() == 15 ? 16 : 15;
        int const Month = Today.month() - 1 == 1 ? 2 : 1;
        D.Send(QByteArray::number(Day) + "RTday");
        D.Send(QByteArray::number(Month) + "RTmon");
        D.Send("2RTreq");
        QCOMPARE(D.WaitLine("RTsda"), "RTsda" + QByteArray::number(Day));
        QCOMPARE(D.Ask("RTsmo", "RTsmo"), "RTsmo" + QByteArray::number(Month));
        QCOMPARE(D.Ask("RTval", "RTval"), QByteArray("RTval1"));
        D.Send("1RTreq");
        QVERIFY(DrxTest::WaitFor(
            [&] { return Number(D.Ask("RTsda", "RTsda"), "RTsda").toInt() == QDate::currentDate().day(); }));
        QCOMPARE(Number(D.Ask("RTday", "RTday"), "RTday").toInt(), QDate::currentDate().day());
        QCOMPARE(Number(D.Ask("RTmon", "RTmon"), "RTmon").toInt(), QDate::currentDate().month() - 1);

        // Time zones.
        QString const Link = S.FilePath("QV_INTERNAL/localtime");
        for (auto const &Zone : QList<QPair<QByteArray, QString>>{
                 {"26", "GMT-14"}, {"0", "GMT+12"}, {"12", "GMT0"}, {"13", "GMT-1"}, {"13", "GMT-1"}})
        {
            D.Send(Zone.first + "RTtzn");
            D.Send("3RTreq");
            QVERIFY2(DrxTest::WaitFor(
                         [&] { return QFileInfo(Link).symLinkTarget() == "/usr/share/zoneinfo/Etc/" + Zone.second; }),
                     qPrintable(QFileInfo(Link).symLinkTarget()));
        }

        // Button controllers 1 to 4: controller 2 is left as it was.
        QByteArray const Second = D.Ask("2,CSctj", "CSctj");
        QVERIFY(Second.startsWith("CSctj2,"));
        QCOMPARE(D.Ask("1,0CScsh", "CSctj"), QByteArray("CSctj1,0"));
        QCOMPARE(D.Ask("1,1CScsh", "CSctj"), QByteArray("CSctj1,1"));
        D.Send("1,50CSctn");
        D.Send("2,40CSctn");
        QCOMPARE(D.Ask("1,CSctn", "CSctn"), QByteArray("CSctn1,50"));
        QByteArray const Fade = D.Ask("1,CSfpo", "CSfpo");
        QCOMPARE(D.Ask("1,1CSctt", "CSctn", 2000), QByteArray("CSctn1,100"));
        QCOMPARE(D.Ask("1,CSctn", "CSctn"), QByteArray("CSctn1,100"));
        QCOMPARE(D.Ask("1,CSfpo", "CSfpo"), Fade);
        QCOMPARE(D.Ask("2,CSctn", "CSctn"), QByteArray("CSctn2,40"));
        QCOMPARE(D.Ask("2,CSctj", "CSctj"), Second);

        // Shutdown requests: 0 is traced and changes nothing, 3 is refused by the variable.
        QRegularExpression const Unknown(
            "MISC/MISC_ShutdownManager SLOT_ShutdownRequested\\(\\) Line \\d+ Unknown type of shutdown request");
        D.Send("0SHsre");
        QVERIFY(DrxTest::WaitFor([&] { return Unknown.match(S.ErrorTrace()).hasMatch(); }));
        QCOMPARE(D.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
        int const Count = S.ErrorTrace().count(Unknown);
        QCOMPARE(D.Ask("3SHsre", "E"), QByteArray("E13"));
        QCOMPARE(D.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
        QCOMPARE(S.ErrorTrace().count(Unknown), Count);
        QCOMPARE(D.Shutdown(2), 0);
    }

    void reboot()
    {
        DrxTest::Session S;
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(D.Shutdown(1), 1);
    }
};
DRX_TEST(TestDeviceHousekeeping)

#include "tst_device_housekeeping.moc"
