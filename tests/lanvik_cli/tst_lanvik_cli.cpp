#include "drxtest.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// lanvik --help and --version print and exit with 0 before any window: no
// display, no lock, no trace folder.
class TestLanvikCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: lanvik [--help | --version]";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: lanvik [--help | --version]";
        QTest::newRow("--version") << QStringList{"--version"} << "lanvik " DRX_VERSION;
        QTest::newRow("with Qt's own options") << QStringList{"-platform", "xcb", "--version"} << "lanvik " DRX_VERSION;
    }
    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        QTemporaryDir Home;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        for (char const *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Env.remove(Name);
        for (auto const &[Name, Folder] : {std::make_pair("HOME", ""), std::make_pair("XDG_RUNTIME_DIR", "/run"),
                                           std::make_pair("XDG_CACHE_HOME", "/cache"),
                                           std::make_pair("XDG_DATA_HOME", "/data"), std::make_pair("TMPDIR", "/tmp")})
        {
            QDir().mkpath(Home.path() + Folder);
            Env.insert(Name, Home.path() + Folder);
        }
        QProcess Lanvik;
        Lanvik.setProcessEnvironment(Env);
        Lanvik.setWorkingDirectory(Home.path());
        Lanvik.start(DRX_LANVIK_EXE, arguments);
        QVERIFY(Lanvik.waitForFinished(30000));
        QCOMPARE(Lanvik.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Lanvik.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(Lanvik.readAllStandardError()), QString());
        QStringList const Lines = QString::fromUtf8(Lanvik.readAllStandardOutput()).split('\n');
        QCOMPARE(Lines.first(), firstLine);
        QCOMPARE(Lines.last(), QString());
        if (firstLine.startsWith("Usage"))
            for (char const *Part : {"It takes no argument", "-h, --help", "--version", "The manual page: man lanvik"})
                QVERIFY2(Lines.join('\n').contains(Part), Part);
        else
            QCOMPARE(Lines.size(), 2);
        // Nothing made: no lock, no traces, no settings.
        for (char const *Folder : {"/run", "/cache", "/data", "/tmp"})
            QCOMPARE(QDir(Home.path() + Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
    }
};
DRX_TEST(TestLanvikCommandLine)

#include "tst_lanvik_cli.moc"
