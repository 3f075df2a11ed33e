// The real draxim: the updater version recorded with the main bank and the
// LAN settings over QVP, across a restart.
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "misc_test.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace
{
// VERSION of a Version.ini, as Python's configparser reads it.
QString IniVersion(QString const &Path)
{
    // A reader independent of Qt checks that the file is plain INI with a [General] section. If
    // python3, the file or the key is missing, the output is empty and the comparison with the
    // expected version fails.
    QProcess P;
    P.start("python3", {"-c",
                        "import configparser,sys\n"
                        "c=configparser.ConfigParser()\n"
                        "c.read(sys.argv[1])\n"
                        "print(c['General']['VERSION'])",
                        Path});
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

// Relative to the session folder, so it goes through Session::FilePath before use.
QString const MainBankVersion = QStringLiteral("QV_USER_INTERNAL/SaveVarFileBank/Version.ini");
}

// The first test runs the device twice on one session: it changes the LAN settings, restarts,
// checks what was kept and then restores the starting values. The second starts the device without
// settings.ini and checks that the defaults are taken.
class TestDeviceLan : public QObject
{
    Q_OBJECT

    // Each line's answer, asked in turn.
    static void Expect(DrxTest::Device &D, QList<QPair<QByteArray, QByteArray>> const &Answers)
    {
        for (auto const &A : Answers)
        {
            // A request ends with its five-letter code, and the answer begins with the same code,
            // which is what Ask waits for.
            QByteArray const Code = A.first.right(5);
            // A mismatch marks the test as failed but returns from Expect alone, so the calling
            // test still goes on with its next step.
            QCOMPARE(D.Ask(A.first, Code), A.second);
        }
    }

private slots:
    void versionAndLan()
    {
        DrxTest::Session S;
        S.SetSetting("VERSION", "1_2_3");
        {
            // The inner scope ends this Device before a second one is started on the same session.
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            // A new bank's Version.ini is written by the bank's thread as it
            // starts, not before the device is ready: waited for.
            QVERIFY(DrxTest::WaitFor([&] { return QFileInfo(S.FilePath(MainBankVersion)).size() > 0; }, 30000));
            // The setting 1_2_3 is recorded with dots in place of the underscores.
            QCOMPARE(IniVersion(S.FilePath(MainBankVersion)), QString("1.2.3"));
            Expect(D,
                   {{"ITcip", "ITcip[192;168;2;140]"}, {"ITcgi", "ITcgi24"}, {"ITdiv", "ITdiv1"}, {"ITisb", "ITisb0"}});
            // These lines only prepare the new values. The 1ITlup below applies them, and ITisb
            // going from 0 to 1 is the sign to check the results.
            for (QByteArray const Line : {"[192;168;2;50]ITlip", "16ITlnk", "[192;168;2;1]ITgip", "[192;168;2;1]ITdip"})
                D.Send(Line);
            QCOMPARE(D.Ask("1ITlup", "ITisb", 5000), QByteArray("ITisb1"));
            Expect(D, {{"ITcip", "ITcip[192;168;2;50]"},
                       {"ITcgi", "ITcgi16"},
                       {"ITcnk", "ITcnk[192;168;2;1]"},
                       {"ITcdn", "ITcdn[192;168;2;1]"},
                       {"ITisb", "ITisb1"},
                       {"ITlis", "ITlis[192;168;2;50]"},
                       {"ITlns", "ITlns16"},
                       {"ITgis", "ITgis[192;168;2;1]"},
                       {"ITdis", "ITdis[192;168;2;1]"},
                       {"ITlds", "ITlds0"}});

            // IPv6: a link-local address changes only the link-local status.
            QByteArray const Before = D.Ask("IUcip", "IUcip");
            // Addresses are sent as eight decimal groups: 65152 is 0xFE80, so this is fe80::1.
            D.Send("[65152;0;0;0;0;0;0;1]IUlip");
            QCOMPARE(D.Ask("1IUupd", "IUlla"), QByteArray("IUlla[65152;0;0;0;0;0;0;1]"));
            QCOMPARE(D.Ask("IUcip", "IUcip"), Before);
            D.Send("[8193;3512;0;0;0;0;0;5]IUlip");
            D.Send("48IUlnk");
            D.Send("[8193;3512;0;0;0;0;0;83]IUdip");
            D.Send("1IUupd");
            // Waiting for this line first makes sure that the update has been carried out before
            // the other values are asked for.
            QCOMPARE(D.WaitLine("IUcgi"), QByteArray("IUcgi48"));
            Expect(D, {{"IUcip", "IUcip[8193;3512;0;0;0;0;0;5]"},
                       {"IUcdn", "IUcdn[8193;3512;0;0;0;0;0;83]"},
                       {"IUdis", "IUdis[8193;3512;0;0;0;0;0;83]"},
                       {"IUsta", "IUsta0"}});
            // IUsta follows the switch both ways. It is left at 0, which is what the restarted
            // device is expected to show.
            QCOMPARE(D.Ask("1IUena", "IUsta"), QByteArray("IUsta1"));
            QCOMPARE(D.Ask("0IUena", "IUsta"), QByteArray("IUsta0"));
            QCOMPARE(D.Shutdown(2), 0);
        }
        // Read again with the device stopped: the shutdown has left the recorded version as it
        // was.
        QCOMPARE(IniVersion(S.FilePath(MainBankVersion)), QString("1.2.3"));
        {
            // Kept after a restart, the IPv6 DNS server included; the IPv6 status waits for the switch.
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            // The addresses are kept but ITisb is back at 0, so it is not carried over the
            // restart.
            Expect(D, {{"ITcip", "ITcip[192;168;2;50]"},
                       {"ITlip", "ITlip[192;168;2;50]"},
                       {"ITcgi", "ITcgi16"},
                       {"ITlns", "ITlns16"},
                       {"ITcnk", "ITcnk[192;168;2;1]"},
                       {"ITcdn", "ITcdn[192;168;2;1]"},
                       {"ITisb", "ITisb0"},
                       {"IUcip", "IUcip[8193;3512;0;0;0;0;0;5]"},
                       {"IUcgi", "IUcgi48"},
                       {"IUdip", "IUdip[8193;3512;0;0;0;0;0;83]"},
                       {"IUcdn", "IUcdn[8193;3512;0;0;0;0;0;83]"},
                       {"IUsta", "IUsta0"}});
            QCOMPARE(D.Ask("1ITlrs", "ITisb"), QByteArray("ITisb1"));
            Expect(D, {{"ITcip", "ITcip[192;168;2;140]"},
                       {"ITlip", "ITlip[192;168;2;140]"},
                       {"ITlis", "ITlis[192;168;2;140]"},
                       {"ITcgi", "ITcgi24"},
                       {"ITlns", "ITlns24"},
                       {"ITcnk", "ITcnk[0;0;0;0]"},
                       {"ITgis", "ITgis[0;0;0;0]"},
                       {"ITcdn", "ITcdn[0;0;0;0]"},
                       {"ITdiv", "ITdiv1"}});
            QCOMPARE(D.Shutdown(2), 0);
        }
        // Checked at the end so that the trace of both runs is covered.
        QVERIFY(!S.ErrorTrace().contains("MiscInfoFct_UpdaterVersionGet"));
    }

    void noSettingsFile()
    {
        DrxTest::Session S;
        QVERIFY(QFile::remove(S.FilePath("settings.ini")));
        // Without settings.ini the device listens on the default ports,
        // which other programs of the machine use: it runs in a network
        // namespace of its own (a user namespace makes one for anyone).
        QString const Unshare = QStandardPaths::findExecutable("unshare");
        // The folders are given because ip often sits in an sbin folder that a normal user's PATH
        // lacks. With a list given, findExecutable searches just those folders.
        QString const Ip = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        if (Unshare.isEmpty() || Ip.isEmpty())
            DRX_MISSING_TOOL("unshare and ip", "the default ports need a network namespace of their own");
        // Mapping the user to root gives the right to bring up the loopback interface inside the
        // new namespace, and nothing outside it.
        QStringList const Private{"--user", "--map-root-user", "--net"};
        // A trial run to learn whether the kernel allows this. Its namespace ends with it, so the
        // real start below has to set lo up again.
        if (QProcess::execute(Unshare, Private + QStringList{Ip, "link", "set", "lo", "up"}) != 0)
            DRX_MISSING_TOOL("unshare", "the kernel gives this user no user and network namespace");
        QProcess P;
        P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The device path becomes $0 and the session folder $@, so neither needs quoting in the
        // script. unshare and the shell both replace themselves by exec, so P's process id ends up
        // as the device's and terminate() reaches it directly.
        P.start(Unshare, Private + QStringList{"sh", "-c", Ip + " link set lo up && exec \"$0\" \"$@\"",
                                               DrxTest::DraximPath(), S.Path() + "/"});
        QVERIFY(P.waitForStarted(10000));
        QString const Line = S.FilePath("settings.ini") + " not found: the defaults are taken (";
        // All three are needed before the stop: the message, the bank's file, which its own thread
        // writes, and the end of the start-up.
        QVERIFY(DrxTest::WaitFor(
            [&] {
                return S.InfoTrace().contains(Line) && QFile::exists(S.FilePath(MainBankVersion)) &&
                       S.InfoTrace().contains("MAIN INIT ENDED");
            },
            30000));
        // Let the web server start settle before the stop.
        QTest::qWait(500);
        P.terminate();
        QVERIFY(P.waitForFinished(30000));
        MiscTest::EndProcessesOf(S.Path());
        // Said once, as information: the defaults are no fault.
        QCOMPARE(S.InfoTrace().count(Line), 1);
        QVERIFY2(!S.ErrorTrace().contains("settings.ini") && !S.ErrorTrace().contains("Failed to find file"),
                 qPrintable(S.ErrorTrace()));
        // Without a VERSION setting the bank records 0.0.0.
        QCOMPARE(IniVersion(S.FilePath(MainBankVersion)), QString("0.0.0"));
    }
};
DRX_TEST(TestDeviceLan)

#include "tst_device_lan.moc"
