// Device information and versions.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/DiskFct_Helpers.h"
#include "MISC/MiscInfoFct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
QString const Source = QStringLiteral("MISC/MiscInfoFct");
}

class TestMiscInfo : public QObject
{
    Q_OBJECT
private slots:
    void updaterVersion_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("error");
        QTest::newRow("underscores") << QByteArray("VERSION=1_4_2\n") << "1.4.2"
                                     << "";
        QTest::newRow("dots") << QByteArray("VERSION=2.0\n") << "2.0"
                              << "";
        QTest::newRow("with cards") << QByteArray("NAME=x\nVERSION=1_2_3\n[MOC]\nCARD_TYPE=1\n") << "1.2.3"
                                    << "";
        QTest::newRow("general group") << QByteArray("[General]\nVERSION=3_1\n") << "3.1"
                                       << "";
        QTest::newRow("only in a group") << QByteArray("[MOC]\nVERSION=1_2_3\n") << "0.0.0"
                                         << "";
        QTest::newRow("no key") << QByteArray("PORT=3000\n") << "0.0.0"
                                << "";
        QTest::newRow("lower-case key") << QByteArray("version=1_2_3\n") << "0.0.0"
                                        << "";
        QTest::newRow("empty value") << QByteArray("VERSION=\n") << ""
                                     << "";
        // The settings reader says the defaults of a missing file.
        QTest::newRow("no file") << QByteArray() << "0.0.0"
                                 << "";
        QTest::newRow("damaged") << QByteArray("VERSION=1_2_3\ngarbage line without equals\n") << "0.0.0"
                                 << "Failed to parse file";
    }
    void updaterVersion()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, version);
        QFETCH(QString, error);
        MiscTest::CURRENT_DIR Dir;
        if (!settings.isNull())
            MiscTest::WriteFile("settings.ini", settings);
        QStringList const Lines = MiscTest::Errors([&] { QCOMPARE(MiscInfoFct_UpdaterVersionGet(), version); });
        QCOMPARE(Lines.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "MiscInfoFct_UpdaterVersionGet", error),
                     qPrintable(Lines.at(0)));
    }

    void systemVersionCalculate_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("errors");
        QTest::newRow("no file") << QStringList() << "0" << 0;
        QTest::newRow("two files") << QStringList{"a.md5=0000000a3b2c", "B.md5=00000006ffff"} << "10" << 0;
        QTest::newRow("not hex") << QStringList{"a.md5=0000000a", "bad.md5=zzzzzzzz1234"} << "a" << 1;
        QTest::newRow("short and zero") << QStringList{"a.md5=ff", QString("b.md5=1") + QChar(0) + "99"} << "100" << 0;
        QTest::newRow("other names ignored")
            << QStringList{"a.txt=00000001", ".hidden.md5=00000001", "c.md5=0000000f"} << "f" << 0;
        QTest::newRow("large") << QStringList{"a.md5=ffffffff", "b.md5=ffffffff"} << "1fffffffe" << 0;
    }
    void systemVersionCalculate()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, sum);
        QFETCH(int, errors);
        MiscTest::CURRENT_DIR Dir;
        QDir().mkpath("QV_APPS/sub.md5");
        for (QString const &File : files)
            MiscTest::WriteFile("QV_APPS/" + File.section('=', 0, 0), File.section('=', 1).toLatin1());
        QStringList const Lines = MiscTest::Errors([&] { QCOMPARE(MiscInfoFct_SystemVersionCalculate(), sum); });
        QCOMPARE(Lines.size(), errors);
        if (errors > 0)
            QVERIFY2(
                MiscTest::IsLine(Lines.at(0), Source, "MiscInfoFct_SystemVersionCalculate",
                                 "Cannot convert md5 value \"zzzzzzzz\" from \"" + Dir.Path() + "/QV_APPS/bad.md5"),
                qPrintable(Lines.at(0)));
    }

    void webAppVersion_data()
    {
        QTest::addColumn<QByteArray>("bundle");
        QTest::addColumn<QString>("version");
        QTest::newRow("string") << QByteArray("{\"version\":\"2.4.1\"}") << "2.4.1";
        QTest::newRow("number") << QByteArray("{\"version\":241}") << "";
        QTest::newRow("missing") << QByteArray("{\"name\":\"x\"}") << "";
        QTest::newRow("not json") << QByteArray("version=1") << "";
        QTest::newRow("array") << QByteArray("[\"2.4.1\"]") << "";
        QTest::newRow("no file") << QByteArray() << "";
    }
    void webAppVersion()
    {
        QFETCH(QByteArray, bundle);
        QFETCH(QString, version);
        MiscTest::CURRENT_DIR Dir;
        if (!bundle.isNull())
            MiscTest::WriteFile("QV_APPS/webapp-bundle/bundle.json", bundle);
        QStringList const Lines = MiscTest::Errors([&] { QCOMPARE(MiscInfoFct_WebAppVersionGet(), version); });
        QVERIFY(Lines.isEmpty());
    }

    void cxpModule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("congatec") << "congatecbx7d" << 1;
        QTest::newRow("adlink") << "adlink" << 2;
        QTest::newRow("advantech") << "SOM-5992D4-U2A1" << 3;
        QTest::newRow("kontron") << "kontronbbd7" << 4;
        QTest::newRow("upper case") << "ADLINK" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void cxpModule()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(MiscInfoFct_ConvertCxpModuleNameToCxpModuleType(name), type);
        QString Name = name;
        MiscInfoFct_GetCxpModuleName(Name);
        QCOMPARE(Name, name);
    }

    void videoWall()
    {
        MiscTest::BuildCatalogue();
        for (int Dev = 0; Dev <= 13; ++Dev)
        {
            xDEV_Desc->LinearSetVarSigned({"INIT"}, Dev, 0);
            QCOMPARE(xDEV_Desc->LinearGetVarSignedValue({"INTERNAL"}, 0), Dev);
            QCOMPARE(MiscInfoFct_IsVideoWallPlatform(), Dev >= 11);
        }
        xDEV_Desc->ResetVar({"INIT"});
    }

    // Before MiscInfoInit (the simulator never runs it) the session's
    // system.ini is read; a session without one runs this program's system.
    void systemVersionBeforeInit_data()
    {
        QTest::addColumn<QByteArray>("systemIni");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << QByteArray() << DRX_VERSION << "";
        QTest::newRow("version") << QByteArray("SYSTEM_VERSION=4.2.7\n[MOC]\nCRC=5\n") << "4.2.7"
                                 << "";
        QTest::newRow("no version") << QByteArray("[MOC]\nCRC=5\n") << "UNKNOW"
                                    << "Can't extract system version from system.ini";
        QTest::newRow("damaged") << QByteArray("SYSTEM_VERSION=4.2.7\ngarbage line without equals\n") << "UNKNOW"
                                 << "Invalid system.ini at path system.ini";
    }
    void systemVersionBeforeInit()
    {
        QFETCH(QByteArray, systemIni);
        QFETCH(QString, version);
        QFETCH(QString, error);
        MiscTest::CURRENT_DIR Dir;
        if (!systemIni.isNull())
            MiscTest::WriteFile("system.ini", systemIni);
        QStringList const Lines = MiscTest::Errors([&] { QCOMPARE(MiscInfoFct_SystemVersionGet(), version); });
        QCOMPARE(Lines.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "MiscInfoFct_SystemVersionGet", error),
                     qPrintable(Lines.at(0)));
        QCOMPARE(MiscInfoFct_GetSystemIniFilePath(), QString("system.ini"));
    }

    void startRoutine_data()
    {
        QTest::addColumn<QByteArray>("cmdline");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("systemIni");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("info");
        QStringList const Disks{"The ata file list has not the awaited size"};
        QTest::newRow("lower case") << QByteArray("QV_PARTITION=primary") << "" << QByteArray("SYSTEM_VERSION=7\n")
                                    << "7" << (QStringList{"Unknown boot partition name primary"} + Disks)
                                    << "Kernel Cmd Line = QV_PARTITION=primary";
        QTest::newRow("no word") << QByteArray("a QV_PARTITION b") << "" << QByteArray("SYSTEM_VERSION=7\n") << "7"
                                 << (QStringList{"Unknown boot partition name "} + Disks)
                                 << "Kernel Cmd Line = a QV_PARTITION b";
        QTest::newRow("no partition") << QByteArray("quiet") << "" << QByteArray("SYSTEM_VERSION=7\n") << "7"
                                      << (QStringList{"Can't find QV_PARTITION in kernel cmd line"} + Disks)
                                      << "Kernel Cmd Line = quiet";
        QTest::newRow("no cmdline") << QByteArray() << "" << QByteArray("SYSTEM_VERSION=UNKNOW\n") << "UNKNOW"
                                    << (QStringList{"Can't open kernel command file",
                                                    "Can't find QV_PARTITION in kernel cmd line"} +
                                        Disks + QStringList{"Can't extract system version from system.ini"})
                                    << "";
        QTest::newRow("secondary") << QByteArray("ro  quiet\tQV_PARTITION=SECONDARY  splash\n")
                                   << "QV_SYSTEM_SECONDARY/" << QByteArray("SYSTEM_VERSION=4.2.1\n") << "4.2.1" << Disks
                                   << "Kernel Cmd Line = ro quiet QV_PARTITION=SECONDARY splash";
        QTest::newRow("primary") << QByteArray("QV_PARTITION=PRIMARY") << "QV_SYSTEM_PRIMARY/"
                                 << QByteArray("SYSTEM_VERSION=1\n") << "1" << Disks
                                 << "Kernel Cmd Line = QV_PARTITION=PRIMARY";
        QTest::newRow("no version") << QByteArray("QV_PARTITION=PRIMARY") << "QV_SYSTEM_PRIMARY/"
                                    << QByteArray("OTHER=1\n") << "UNKNOW"
                                    << (Disks + QStringList{"Can't extract system version from system.ini"})
                                    << "Kernel Cmd Line = QV_PARTITION=PRIMARY";
    }
    // Rows that leave the system folder unchanged come first: it is kept from one run to the next.
    void startRoutine()
    {
        QFETCH(QByteArray, cmdline);
        QFETCH(QString, folder);
        QFETCH(QByteArray, systemIni);
        QFETCH(QString, version);
        QFETCH(QStringList, errors);
        QFETCH(QString, info);
        MiscTest::CURRENT_DIR Dir;
        DiskFct_SetRootPrefix(Dir.Path() + "/root");
        if (!cmdline.isNull())
            MiscTest::WriteFile("proc/cmdline", cmdline);
        MiscTest::WriteFile(folder + "system.ini", systemIni);
        QStringList Errors;
        QStringList Infos;
        MiscTest::Traces(
            [&] {
                MiscInfoInit();
                QCOMPARE(MiscInfoFct_GetSystemIniFilePath(), folder + "system.ini");
                QCOMPARE(MiscInfoFct_SystemVersionGet(), version);
            },
            &Errors, &Infos);
        DiskFct_SetRootPrefix("/");
        QCOMPARE(Errors.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(Errors.at(i).startsWith("MISC/") && Errors.at(i).endsWith(" " + errors.at(i)),
                     qPrintable(Errors.at(i)));
        QCOMPARE(Infos, info.isEmpty() ? QStringList() : QStringList{info});
    }
};
DRX_TEST(TestMiscInfo)

#include "tst_info.moc"
