// The real draxim started again and again on a fresh session, as a test rig
// does: the traces stay bounded in files, their links name files that exist,
// a clean start writes no error line, and every version the device shows
// agrees with its --version.
#include "drxdevice.h"
#include "drxtest.h"

#include "TRACES/TRACES_Init.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace
{
QStringList const TraceFolders{"draxim", "IMX_FRAME_1", "IMX_FRAME_2"};

// A session as a user makes it: the launcher's settings.ini, the factory
// EDIDs, the web application's assets and its description (bundle.json) as
// the build lays them out for new sessions (false without them: the
// target lanvik_versions makes them).
bool MakeFresh(DrxTest::Session &S)
{
    S.CopyFactoryEdids();
    S.CopyWebAppAssets();
    QStringList const Versions = QDir(DRX_BINARY_DIR).entryList({"MERIDANE_*"}, QDir::Dirs);
    QByteArray const Bundle = DrxTest::ReadFile(QStringLiteral(DRX_BINARY_DIR "/") + Versions.value(0) +
                                                QStringLiteral("/ressources/QV_APPS/webapp-bundle/bundle.json"));
    DrxTest::WriteFile(S.FilePath("QV_APPS/webapp-bundle/bundle.json"), Bundle);
    return !Bundle.isEmpty();
}

QStringList LogFiles(QString const &Folder, QString const &Filter = QStringLiteral("*.log*"))
{
    return QDir(Folder).entryList({Filter}, QDir::Files, QDir::Name);
}

// The links of the trace folders that name no existing file.
QStringList DanglingLinks(QString const &Traces)
{
    QStringList Dangling;
    QDirIterator It(Traces, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
    {
        QFileInfo const Entry(It.next());
        if (Entry.isSymLink() && !QFileInfo::exists(Entry.symLinkTarget()))
            Dangling << Entry.filePath() + " -> " + Entry.symLinkTarget();
    }
    return Dangling;
}

QString VersionAnswer(DrxTest::Device &D, QByteArray const &Code)
{
    return DrxTest::Quoted(D.Ask(Code, Code), Code);
}
}

class TestCleanStart : public QObject
{
    Q_OBJECT
private slots:
    // Five start, ready, stop cycles on one session.
    void restartsKeepTracesBoundedAndClean()
    {
        int const Starts = 5;
        QVERIFY(Starts < int(TRACES_FOLDER_RUNS));
        DrxTest::Session S;
        QVERIFY2(MakeFresh(S), "no web bundle description in the build's version folders");
        QString const Traces = S.FilePath("QV_TRACES");
        for (int Start = 1; Start <= Starts; ++Start)
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            // Stopped as a rig stops it (a shutdown request over QVP is a
            // variable report of the error trace).
            D.Process.terminate();
            QCOMPARE(D.WaitExit(), 0);

            QString const Where = QString("after start %1").arg(Start);
            // No frame processor wrote: each folder keeps its run's empty
            // file and its info link, nothing of earlier runs.
            for (QString const &Frame : TraceFolders.mid(1))
            {
                QStringList const Files = LogFiles(Traces + "/" + Frame);
                DRX_VERIFY2(Files.size() == 1, Where + ", " + Frame + ": " + Files.join(' '));
                QCOMPARE(QFileInfo(Traces + "/" + Frame + "/CURRENT_INFO.lnk").symLinkTarget(),
                         QDir(Traces + "/" + Frame).absoluteFilePath(Files.first()));
            }
            QStringList const Dangling = DanglingLinks(Traces);
            DRX_VERIFY2(Dangling.isEmpty(), Where + ": " + Dangling.join('\n'));
            QString const Errors = S.ErrorTrace();
            DRX_VERIFY2(Errors.isEmpty(), Where + ", error lines:\n" + Errors);
            // The program's folder: one info file a run, no error file.
            QStringList const Program = LogFiles(Traces + "/draxim");
            DRX_VERIFY2(Program.size() == Start && LogFiles(Traces + "/draxim", "*_ERROR_*").isEmpty(),
                        Where + ": " + Program.join(' '));
        }
    }

    // --version, the traces' headers, the system and web-application
    // versions say the same version; the updater version is the session's
    // own (settings.ini's VERSION, the firmware the session simulates).
    void versionsAgree()
    {
        QProcess Version;
        Version.start(DrxTest::DraximPath(), {"--version"});
        QVERIFY(Version.waitForFinished(30000));
        QString const Printed = QString::fromUtf8(Version.readAllStandardOutput()).trimmed();
        QVERIFY2(QRegularExpression("^draxim [0-9][0-9.]*$").match(Printed).hasMatch(), qPrintable(Printed));
        QString const Program = Printed.section(' ', 1);

        DrxTest::Session S;
        QVERIFY2(MakeFresh(S), "no web bundle description in the build's version folders");
        S.SetSetting("VERSION", "3_0_255");
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(VersionAnswer(D, "VEsys"), Program);
        QCOMPARE(VersionAnswer(D, "VEwap"), Program);
        QCOMPARE(VersionAnswer(D, "VEupd"), QString("3.0.255"));
        QCOMPARE(D.Shutdown(2), 0);

        QString const Info = S.InfoTrace();
        for (QString const &Line : QStringList{"xVER_UPDATER;0;INIT;3.0.255", "xVER_SYSTEM;0;INIT;" + Program,
                                               "xVER_WEBAPP;0;INIT;" + Program})
            QVERIFY2(Info.contains("[MAIN][V]" + Line + "\n"), qPrintable(Line));
        QStringList const Header = Info.split('\n').mid(0, 2);
        QVERIFY2(Header.value(1).endsWith("[M]Version " + Program), qPrintable(Header.join('\n')));
    }
};
DRX_TEST(TestCleanStart)

#include "tst_clean_start.moc"
