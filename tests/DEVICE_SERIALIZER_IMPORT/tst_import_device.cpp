// The import side of the real draxim over QVP: an archive exported by the
// device is extracted from the web application's folder, cancelled, extracted
// again from a bank slot and loaded; after the reboot the changed variable
// reads its archived value.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

using namespace ArchiveTest;

namespace
{
using DrxTest::Quoted;
using DrxTest::UntilFinal;
using DrxTest::Values;

QString const BUNDLE = QStringLiteral("QV_APPS/webapp-bundle/");

// Exports the GENERAL module; the archive's name (empty on failure).
QString Export(DrxTest::Device &D, QByteArray const &Destination)
{
    D.Send(Destination + "CEsrc");
    D.Send("1CEerq");
    QList<QByteArray> const Lines = UntilFinal(D, "CE", "CErqs");
    if (Values(Lines, "CErqs") != QList<int>({1, 2}))
        return QString();
    return Quoted(D.Ask("CEedn", "CEedn"), "CEedn");
}

// The CI lines of one extraction; a successful one writes its progress 100
// after its final status.
QList<QByteArray> Extract(DrxTest::Device &D)
{
    D.Send("1CIext");
    QList<QByteArray> Lines = UntilFinal(D, "CI", "CIest");
    if (Values(Lines, "CIest").value(1) == 2 || Values(Lines, "CIest").value(1) == 3)
        Lines << D.WaitLine("CIepr", 20000);
    return Lines;
}

QProcessEnvironment Environment(ToolFolder const &Tools)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("PATH", Tools.Path());
    return Env;
}
}

class TestImportDevice : public QObject
{
    Q_OBJECT
private slots:
    void extractCancelLoadAndReboot();
    void screensAfterImport_data();
    void screensAfterImport();
    void olderBankVersionMovesPresetBank();
};

void TestImportDevice::extractCancelLoadAndReboot()
{
    QTemporaryDir Work;
    ToolFolder Tools(Work.filePath("bin"));
    DrxTest::Session S;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        QByteArray const Updater = D.Ask("VEupd", "VEupd").mid(5);
        QByteArray const VerVar = D.Ask("VEvar", "VEvar").mid(5);

        // Nothing extracted yet: the load request is ignored.
        D.Send("1CIltd");
        QVERIFY(D.WaitAnswer("CIlds", "CIlds0"));

        D.Send("7IGnlv");
        QVERIFY(D.WaitAnswer("IGnlv", "IGnlv7"));
        D.Send("\"\"CEpah");
        QString const Name = Export(D, "0");
        QVERIFY(!Name.isEmpty());
        // The same configuration in bank slot 0.
        D.Send("0CEslt");
        QVERIFY(!Export(D, "1").isEmpty());
        D.Send("3IGnlv");
        QVERIFY(D.WaitAnswer("IGnlv", "IGnlv3"));

        // Extraction of the outside archive, by name under the web application's folder.
        D.Send("\"" + Name.toUtf8() + "\"CIpat");
        D.Send("0CIsrc");
        QList<QByteArray> const Lines = Extract(D);
        QCOMPARE(Values(Lines, "CIest"), QList<int>({1, 2}));
        QCOMPARE(Values(Lines, "CIepr"), QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
        QCOMPARE(D.Ask("CIevr", "CIevr").mid(5), Updater);
        QCOMPARE(D.Ask("CIevv", "CIevv").mid(5), VerVar);
        // GENERAL alone: the logs of the archive never count as a module.
        QCOMPARE(D.Ask("CIeml", "CIeml"), QByteArray("CIeml1"));
        QVERIFY(!QFileInfo::exists(S.FilePath(BUNDLE + Name)));
        QVERIFY(QFileInfo(S.FilePath("QV_TEMP/SERIALIZER/IMPORT/DATA/package.json")).isFile());

        // Cancel: every published value back to its default, the data gone.
        D.Send("1CIexc");
        QVERIFY(D.WaitAnswer("CIest", "CIest0"));
        QVERIFY(D.WaitAnswer("CIepr", "CIepr0"));
        QVERIFY(D.WaitAnswer("CIeml", "CIeml0"));
        QVERIFY(D.WaitAnswer("CIevv", "CIevv0"));
        QVERIFY(D.WaitAnswer("CIevr", "CIevr\"\""));
        QVERIFY(
            DrxTest::WaitFor([&] { return !QFileInfo::exists(S.FilePath("QV_TEMP/SERIALIZER/IMPORT/DATA")); }, 20000));

        // Extraction from bank slot 0.
        D.Send("1CIsrc");
        D.Send("0CIslt");
        QCOMPARE(Values(Extract(D), "CIest"), QList<int>({1, 2}));
        QCOMPARE(QDir(S.FilePath("QV_USER_LIB/CONFIG_BANK/SLOT_0")).entryList(QDir::Files).size(), 1);

        // A mask of modules the archive does not hold (INPUT).
        D.Send("8CIltd");
        QList<QByteArray> const Absent = UntilFinal(D, "CIlds", "CIlds");
        QCOMPARE(Values(Absent, "CIlds"), QList<int>({1, 3}));
        QCOMPARE(Values(Extract(D), "CIest"), QList<int>({1, 2}));

        // Load GENERAL: reboot requested about 5 s after the status 2.
        D.Send("1CIltd");
        QList<QByteArray> const Load = UntilFinal(D, "CIlds", "CIlds");
        QCOMPARE(Values(Load, "CIlds"), QList<int>({1, 2}));
        QElapsedTimer Clock;
        Clock.start();
        QCOMPARE(D.WaitExit(60000), 1);
        QVERIFY2(Clock.elapsed() > 4000, qPrintable(QString::number(Clock.elapsed())));
    }
    QVERIFY2(!S.ErrorTrace().contains("Import of configuration data incomplete"), qPrintable(S.ErrorTrace()));
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        QCOMPARE(D.Ask("IGnlv", "IGnlv"), QByteArray("IGnlv7"));
        // Start-up empties the import work folders.
        QVERIFY(
            DrxTest::WaitFor([&] { return !QFileInfo::exists(S.FilePath("QV_TEMP/SERIALIZER/IMPORT/DATA")); }, 20000));
        D.Send("1CIltd");
        QVERIFY(D.WaitAnswer("CIlds", "CIlds0"));
        QCOMPARE(D.Shutdown(), 0);
    }
}

void TestImportDevice::screensAfterImport_data()
{
    QTest::addColumn<QByteArray>("Archived");
    QTest::addColumn<bool>("Kept");
    QTest::newRow("archive made in state before shutdown") << QByteArray("2") << true;
    QTest::newRow("archive made in blank") << QByteArray("0") << false;
}

// An archive holds no layer of the screens: after loading its GENERAL module
// (the start-up screen mode among its settings) and the reboot, the screens
// show what they showed when it was loaded, or nothing, as its mode says.
void TestImportDevice::screensAfterImport()
{
    QFETCH(QByteArray, Archived);
    QFETCH(bool, Kept);
    QTemporaryDir Work;
    ToolFolder Tools(Work.filePath("bin"));
    DrxTest::Session S;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        // Input 1 on layer 1 of buffer A, input 2 on buffer B, B on program.
        QVERIFY(D.WaitAnswer("0,0,1,1PRinp", "PRinp0,0,1,1"));
        QVERIFY(D.WaitAnswer("0,1,1,2PRinp", "PRinp0,1,1,2"));
        D.Send("0,1SGtfr");
        QVERIFY(D.WaitAnswer("0,SGsta", "SGsta0,1"));
        QVERIFY(D.WaitAnswer(Archived + "SMsmd", "SMsmd" + Archived));
        D.Send("\"\"CEpah");
        QString const Name = Export(D, "0");
        QVERIFY(!Name.isEmpty());
        // The other mode until the load, and another source on layer 1 of A.
        QByteArray const Other = Archived == "2" ? "0" : "2";
        QVERIFY(D.WaitAnswer(Other + "SMsmd", "SMsmd" + Other));
        QVERIFY(D.WaitAnswer("0,0,1,3PRinp", "PRinp0,0,1,3"));

        D.Send("\"" + Name.toUtf8() + "\"CIpat");
        D.Send("0CIsrc");
        QCOMPARE(Values(Extract(D), "CIest"), QList<int>({1, 2}));
        D.Send("1CIltd");
        QCOMPARE(Values(UntilFinal(D, "CIlds", "CIlds"), "CIlds"), QList<int>({1, 2}));
        QCOMPARE(D.WaitExit(60000), 1);
    }
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        QCOMPARE(D.Read("SMsmd"), "SMsmd" + Archived);
        if (Kept)
        {
            QVERIFY(D.WaitAnswer("0,SGsta", "SGsta0,1"));
            QCOMPARE(D.Read("0,0,1,PRinp"), QByteArray("PRinp0,0,1,3"));
            QCOMPARE(D.Read("0,1,1,PRinp"), QByteArray("PRinp0,1,1,2"));
        }
        else
        {
            QCOMPARE(D.Read("0,SGsta"), QByteArray("SGsta0,0"));
            QCOMPARE(D.Read("0,0,1,PRinp"), QByteArray("PRinp0,0,1,0"));
            QCOMPARE(D.Read("0,1,1,PRinp"), QByteArray("PRinp0,1,1,0"));
        }
        QCOMPARE(D.Shutdown(), 0);
    }
}

void TestImportDevice::olderBankVersionMovesPresetBank()
{
    DrxTest::Session S;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        // Position 24: slot 1, widget 24 now; slot 2, widget 0 in the older layout.
        D.Send("1,24,5MPsrc");
        QVERIFY(D.WaitAnswer("1,24,MPsrc", "MPsrc1,24,5"));
        QCOMPARE(D.Shutdown(), 0);
    }
    QString const Ini = S.FilePath("QV_USER_INTERNAL/SaveVarFileBank/Version.ini");
    QVERIFY(QFileInfo::exists(Ini));
    {
        QSettings Version(Ini, QSettings::IniFormat);
        Version.setValue("VERSION", "1.1.0");
    }
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(D.Read("2,0,MPsrc"), QByteArray("MPsrc2,0,5"));
        QByteArray const Moved = D.Read("1,24,MPsrc");
        QVERIFY2(Moved.startsWith("MPsrc1,24,") && Moved != "MPsrc1,24,5", Moved.constData());
        QCOMPARE(D.Shutdown(), 0);
    }
    // The bank now records the running version: the next start moves nothing.
    QVERIFY(QSettings(Ini, QSettings::IniFormat).value("VERSION").toString() != "1.1.0");
}

DRX_TEST(TestImportDevice)
#include "tst_import_device.moc"
