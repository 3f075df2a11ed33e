// The update check against a version file served on loopback, the updater
// from a local release folder, and the process runner's start forms.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassUpdaterFromLocal.h"
#include "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassUpdaterFromWeb.h"
#include "QT_UTILS/UTILS_QvProcess.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace LauncherTest;

namespace
{
// One object of the version file. Extra goes in raw right after the ProductId value, so it must
// bring its own comma: ", \"Dev\": 5" gives ..."ProductId": 1000, "Dev": 5}.
QByteArray Entry(QString const &Version, QString const &Url, QString const &Extra = QString())
{
    return QString(
               "{\"Version\": \"%1\", \"ProductName\": \"Meridane Simulator\", \"Url\": \"%2\", \"ProductId\": 1000%3}")
        .arg(Version, Url, Extra)
        .toUtf8();
}

// Runs one check; the two signal arguments, or an empty list when none came.
QList<QVariant> Check(CLASS_ABSTRACT_UPDATER &Updater)
{
    // The spy comes before the call, so a signal emitted inside the call itself is caught too. The
    // call's result is not looked at: a refused check that emits nothing ends as the empty list
    // once WaitFor gives up.
    QSignalSpy Spy(&Updater, &CLASS_ABSTRACT_UPDATER::SIGNAL_VersionCheckingFinished);
    Updater.CheckIfNewVersionIsAvailable();
    if (!WaitFor([&] { return !Spy.isEmpty(); }))
        return {};
    return Spy.first();
}
}

// No fields: each test builds its own updater, since an updater remembers the versions it has
// found and would change the result of the next check.
class TestLauncherUpdater : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TraceFolder(); }

    // success: the body could be read as an array. found: an entry newer than 2.1.2, the version
    // the updater is given. entries: how many versions the hash keeps. With nothing newer,
    // mostRecent stays 2.1.2 and url stays empty.
    void versionFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("mostRecent");
        QTest::addColumn<QString>("url");
        QTest::newRow("empty array") << QByteArray("[]") << true << false << 0 << "2.1.2"
                                     << "";
        // Elements without ProductId, or that are no objects at all, are passed over one by one;
        // the check itself still succeeds.
        QTest::newRow("a required key missing")
            << QByteArray("[{\"Version\": \"3.0.0\", \"ProductName\": \"x\", \"Url\": \"u\"}, 5, \"text\"]") << true
            << false << 0 << "2.1.2"
            << "";
        // Valid JSON, but no array: the check fails although the parser has no error to report,
        // hence the odd "no error occurred" that versionFile() waits for in the trace.
        QTest::newRow("object at top level") << QByteArray("{\"Version\": \"3.0.0\"}") << false << false << 0 << "2.1.2"
                                             << "";
        QTest::newRow("not JSON") << QByteArray("[{") << false << false << 0 << "2.1.2"
                                  << "";
        // Kept in the hash with its dev value, yet not offered, though 3.0.0 is above 2.1.2.
        QTest::newRow("Dev 5") << "[" + Entry("3.0.0", "http://a", ", \"Dev\": 5") + "]" << true << false << 1
                               << "2.1.2"
                               << "";
        // A Version that is a number and not a string is kept under the null version number, which
        // sorts below 2.1.2 and so is never the newest.
        QTest::newRow("numeric Version")
            << QByteArray("[{\"Version\": 3, \"ProductName\": \"x\", \"Url\": \"u\", \"ProductId\": 1}]") << true
            << false << 1 << "2.1.2"
            << "";
        // Both are newer than 2.1.2. The newest stands first, so taking simply the last newer
        // entry would give 2.1.9 and fail here.
        QTest::newRow("newer") << "[" + Entry("2.2.0", "http://new") + "," + Entry("2.1.9", "http://old") + "]" << true
                               << true << 2 << "2.2.0"
                               << "http://new";
        // Equal versions share one key, so two entries leave one in the hash. The two getters then
        // differ: GetMostRecentUrl() keeps the first address, the version info holds the second.
        QTest::newRow("two equal newest") << "[" + Entry("2.3", "http://first", ", \"VersionName\": \"A\"") + "," +
                                                 Entry("2.3", "http://second", ", \"VersionName\": \"B\"") + "]"
                                          << true << true << 1 << "2.3"
                                          << "http://first";
        // Equal is not newer: nothing found and no url, but the entry is kept and its info can
        // still be read.
        QTest::newRow("current version") << "[" + Entry("2.1.2", "http://same") + "]" << true << false << 1 << "2.1.2"
                                         << "";
    }

    void versionFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, found);
        QFETCH(int, entries);
        QFETCH(QString, mostRecent);
        QFETCH(QString, url);
        Environment Env;
        VersionServer Server;
        Server.Body = body;
        CLASS_UPDATER_FROM_WEB Updater("2.1.2", Server.Url(), 1000, -1, nullptr);
        // className() names the nearest class that has its own Q_OBJECT; giving
        // CLASS_UPDATER_FROM_WEB one would change the name expected here.
        QCOMPARE(QString(Updater.metaObject()->className()), QString("CLASS_ABSTRACT_UPDATER"));
        QCOMPARE(Check(Updater), (QList<QVariant>{success, found}));
        QCOMPARE(Updater.GetVersionInfoHash().size(), entries);
        QCOMPARE(Updater.GetMostRecentBinVersionFound().toString(), mostRecent);
        QCOMPARE(Updater.GetMostRecentUrl(), url);
        // The kind is 0 again once a check has ended, after a failed one as well.
        QCOMPARE(Updater.GetDownloadKind(), 0);
        if (QTest::currentDataTag() == QLatin1String("two equal newest"))
            QCOMPARE(Updater.GetMostRecentVersionInfoFound().url, QString("http://second"));
        if (QTest::currentDataTag() == QLatin1String("current version"))
            QCOMPARE(Updater.GetMostRecentVersionInfoFound().url, QString("http://same"));
        if (QTest::currentDataTag() == QLatin1String("Dev 5"))
            QCOMPARE(Updater.GetVersionInfoHash().value(QVersionNumber(3, 0, 0)).dev, 5);
        if (QTest::currentDataTag() == QLatin1String("numeric Version"))
            QVERIFY(Updater.GetVersionInfoHash().contains(QVersionNumber()));
        if (QTest::currentDataTag() == QLatin1String("object at top level"))
            QVERIFY(WaitTrace("ERROR", "Failed to extract JSonObject with error \"no error occurred\""));
    }

    void checksInARow()
    {
        Environment Env;
        VersionServer Server;
        Server.Body = "[" + Entry("2.2.0", "http://new") + "]";
        CLASS_UPDATER_FROM_WEB Updater("2.1.2", Server.Url(), 1000, -1, nullptr);
        QCOMPARE(Check(Updater), (QList<QVariant>{true, true}));
        // Same file, same updater: 2.2.0 was already found by the first check, so it is no longer
        // news. Only ResetVersionFound(), which also empties the hash, lets it be reported again.
        QCOMPARE(Check(Updater), (QList<QVariant>{true, false}));
        Updater.ResetVersionFound();
        QCOMPARE(Updater.GetVersionInfoHash().size(), 0);
        QCOMPARE(Check(Updater), (QList<QVariant>{true, true}));
        // A check during a check starts no second download.
        QSignalSpy Spy(&Updater, &CLASS_ABSTRACT_UPDATER::SIGNAL_VersionCheckingFinished);
        // The checks above have already made requests, so only the difference counts.
        int const Before = Server.Requests;
        QVERIFY(Updater.CheckIfNewVersionIsAvailable());
        // Accepted with true as well: the caller gets the result of the download already running,
        // by the one signal.
        QVERIFY(Updater.CheckIfNewVersionIsAvailable());
        QVERIFY(WaitFor([&] { return !Spy.isEmpty(); }));
        // Time for a second signal or request to turn up; without it the two counts below could be
        // read too early.
        QTest::qWait(200);
        QCOMPARE(Spy.size(), 1);
        QCOMPARE(Server.Requests, Before + 1);
    }

    void failedFetches()
    {
        Environment Env;
        VersionServer Server;
        // Taken while the server still listens. Once it is closed nobody answers there, and the
        // check must still end with a signal, not leave Check() waiting.
        QString const Url = Server.Url();
        Server.Server.close();
        CLASS_UPDATER_FROM_WEB Stopped("2.1.2", Url, 1000, -1, nullptr);
        QCOMPARE(Check(Stopped), (QList<QVariant>{false, false}));
        QCOMPARE(Stopped.GetDownloadKind(), 0);
        // No address configured: the check ends at once.
        CLASS_UPDATER_FROM_WEB Unset("2.1.2", QString(), 1000, -1, nullptr);
        QCOMPARE(Check(Unset), (QList<QVariant>{false, false}));
        QCOMPARE(Unset.GetDownloadKind(), 0);
    }

    void releaseBinaryToAnExistingTarget()
    {
        Environment Env;
        VersionServer Server;
        // The release's address is on the same server, which sends whatever Body holds at the
        // time: the version file for the check, then "binary" for the download. Body may therefore
        // change only after the check has ended.
        Server.Body = "[" + Entry("2.2.0", Server.Url("/release.bin")) + "]";
        CLASS_UPDATER_FROM_WEB Updater("2.1.2", Server.Url(), 1000, -1, nullptr);
        QCOMPARE(Check(Updater), (QList<QVariant>{true, true}));
        QString const Folder = Env.Path("releases");
        QDir().mkpath(Folder);
        // An empty or missing folder is refused by the return value, before any download.
        QVERIFY(!Updater.CopyMostRecentBinary(QString(), "x"));
        QVERIFY(!Updater.CopyMostRecentBinary(Env.Path("missing"), "x"));
        WriteFile(Folder + "/lanvik.bin", "existing");
        Server.Body = "binary";
        QSignalSpy Spy(&Updater, &CLASS_ABSTRACT_UPDATER::SIGNAL_BinaryDownloadFinished);
        // True says only that the download has begun; that the target exists shows up later, as
        // false in the signal.
        QVERIFY(Updater.CopyMostRecentBinary(Folder, "lanvik.bin"));
        // A check while a release is fetched is refused.
        QVERIFY(!Updater.CheckIfNewVersionIsAvailable());
        QVERIFY(WaitFor([&] { return !Spy.isEmpty(); }));
        QCOMPARE(Spy.first(), QList<QVariant>{false});
        QCOMPARE(ReadFile(Folder + "/lanvik.bin"), QByteArray("existing"));
        QVERIFY(WaitTrace("ERROR", "Failed to copy file : "));
        // No entry for version 9 in the hash, so there is no address to fetch from.
        QVERIFY(!Updater.CopyBinary(QVersionNumber(9), Folder, "y"));
        // A free target receives the file.
        QSignalSpy Done(&Updater, &CLASS_ABSTRACT_UPDATER::SIGNAL_BinaryDownloadFinished);
        QVERIFY(Updater.CopyBinary(QVersionNumber(2, 2, 0), Folder, "new.bin"));
        QVERIFY(WaitFor([&] { return !Done.isEmpty(); }));
        QCOMPARE(Done.first(), QList<QVariant>{true});
        QCOMPARE(ReadFile(Folder + "/new.bin"), QByteArray("binary"));
    }

    void localReleaseFolder()
    {
        Environment Env;
        QString const Folder = Env.Path("releases");
        QDir().mkpath(Folder);
        // A release's name is prefix, version, suffix, with "_" between the version's numbers:
        // Meridane_3_1_78.dmg is 3.1.78.
        CLASS_UPDATER_FROM_LOCAL Empty("2.1.2", Folder, "Meridane_", ".dmg", "\\d+(_\\d+)*", "_", nullptr);
        QSignalSpy None(&Empty, &CLASS_ABSTRACT_UPDATER::SIGNAL_VersionCheckingFinished);
        // With no release in the folder the call returns false and emits nothing, so Check() would
        // only wait in vain here.
        QVERIFY(!Empty.CheckIfNewVersionIsAvailable());
        QCOMPARE(None.size(), 0);

        WriteFile(Folder + "/Meridane_2_1_2.dmg", "current");
        CLASS_UPDATER_FROM_LOCAL Current("2.1.2", Folder, "Meridane_", ".dmg", "\\d+(_\\d+)*", "_", nullptr);
        QCOMPARE(Check(Current), (QList<QVariant>{true, false}));
        QVERIFY(!Current.CopyMostRecentBinary(Env.Path("out"), "x.dmg"));

        // Each file has its own content, so the copies below show which one was taken. This one
        // has no digits for the pattern, and Other_9_9.dmg has the wrong prefix: neither may
        // count, even with the higher 9.9.
        WriteFile(Folder + "/Meridane_beta.dmg", "no version");
        WriteFile(Folder + "/Meridane_3_1_78.dmg", "newest");
        WriteFile(Folder + "/Meridane_2_0_1.dmg", "older");
        WriteFile(Folder + "/Other_9_9.dmg", "not ours");
        CLASS_UPDATER_FROM_LOCAL Updater("2.1.2", Folder, "Meridane_", ".dmg", "\\d+(_\\d+)*", "_", nullptr);
        QCOMPARE(Check(Updater), (QList<QVariant>{true, true}));
        QCOMPARE(Updater.GetMostRecentBinVersionFound(), QVersionNumber(3, 1, 78));
        QCOMPARE(Updater.GetMoreRecentBinPathFound(), Folder + "/Meridane_3_1_78.dmg");
        // 2.1.2, 3.1.78 and 2.0.1: older releases are kept too, which lets CopyBinary() fetch
        // 2.0.1 below.
        QCOMPARE(Updater.GetVersionInfoHash().size(), 3);
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        // A local copy is complete on return, so the file is read at once, with no signal to wait
        // for.
        QVERIFY(Updater.CopyMostRecentBinary(Out, "latest.dmg"));
        QCOMPARE(ReadFile(Out + "/latest.dmg"), QByteArray("newest"));
        QVERIFY(Updater.CopyBinary(QVersionNumber(2, 0, 1), Out, "older.dmg"));
        QCOMPARE(ReadFile(Out + "/older.dmg"), QByteArray("older"));
        // An existing target is left as it is.
        QVERIFY(!Updater.CopyBinary(QVersionNumber(2, 0, 1), Out, "latest.dmg"));
        QCOMPARE(ReadFile(Out + "/latest.dmg"), QByteArray("newest"));
        QVERIFY(!Updater.CopyBinary(QVersionNumber(2, 0, 1), QString(), "a.dmg"));
        QVERIFY(!Updater.CopyBinary(QVersionNumber(7), Out, "a.dmg"));
    }

    // An exitCode of -1 means that the code is not compared.
    void runner_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<unsigned int>("finishMs");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("sync") << "sync" << 30000u << true << 0 << "";
        // printf repeats its format for each argument, so the brackets show how the command was
        // split. Cut at the blank, the path would come out as [/my][files/s1.zip].
        QTest::newRow("quoted path with a blank")
            << "printf \"[%s]\" -r \"/my files/s1.zip\" S1" << 30000u << true << 0 << "[-r][/my files/s1.zip][S1]";
        // Nothing ran that could return a status; 3 is what the runner itself reports then.
        QTest::newRow("missing program") << "no-such-program-here" << 30000u << false << 3 << "";
        QTest::newRow("exit 2") << "sh -c \"exit 2\"" << 30000u << false << 2 << "";
        QTest::newRow("time-out") << "sleep 30" << 300u << false << -1 << "";
    }

    void runner()
    {
        QFETCH(QString, command);
        QFETCH(unsigned int, finishMs);
        QFETCH(bool, success);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        CLASS_UTILS_QVPROCESS Runner(false, true, nullptr);
        QElapsedTimer Timer;
        Timer.start();
        QCOMPARE(Runner.ShellProcessStart(command, 30000, finishMs), success);
        // Well below the 30 s of "sleep 30": the time-out row passes only if the runner gives up
        // at its 300 ms and does not wait for the child's end.
        QVERIFY(Timer.elapsed() < 20000);
        if (exitCode != -1)
            QCOMPARE(Runner.GetLastShellExitCode(), exitCode);
        QCOMPARE(Runner.GetLastShellStatus(), success);
        QCOMPARE(Runner.GetLastShellReturn(), output);
        // A child past its time-out is killed and reaped.
        QCOMPARE(Runner.state(), QProcess::NotRunning);
    }
};

DRX_TEST(TestLauncherUpdater)
#include "tst_launcher_updater.moc"
