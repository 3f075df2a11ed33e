// Version helpers, web-application paths and free space.
#include "drxtest.h"
#include "misc_test.h"

#include "MISC/DiskFct_Helpers.h"
#include "MISC/VersionFct_Helpers.h"
#include "MISC/WebAppFct_Helpers.h"

#include <QStorageInfo>

class TestVersionHelpers : public QObject
{
    Q_OBJECT
private slots:
    void toInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("packed");
        QTest::addColumn<quint32>("comparable");
        QTest::newRow("release") << "3.1.78" << 0x0301004Eu << 0x0301004Fu;
        QTest::newRow("beta b") << "3.1.78b" << 0x8301004Eu << 0x0301004Eu;
        QTest::newRow("beta B") << "3.1.78B" << 0x8301004Eu << 0x0301004Eu;
        QTest::newRow("collision release") << "1.2.3" << 0x01020003u << 0x01020004u;
        QTest::newRow("collision beta") << "1.2.4b" << 0x81020004u << 0x01020004u;
        QTest::newRow("double dot") << "3..1.78" << 0x0301004Eu << 0x03000002u;
        QTest::newRow("inner b removed") << "3.1.7b8b" << 0x8301004Eu << 0x0301004Eu;
        QTest::newRow("non-numeric minor") << "3.x.78" << 0x0300004Eu << 0x0300004Fu;
        QTest::newRow("archive format") << "01.00.01" << 0x01000001u << 0x01000002u;
        QTest::newRow("extra parts ignored") << "1.2.3.4" << 0x01020003u << 0x01020004u;
        QTest::newRow("major spills to bit 31") << "128.0.0" << 0x80000000u << 0x80000001u;
        QTest::newRow("build spills into minor") << "1.0.65536" << 0x01010000u << 0x01010001u;
        QTest::newRow("leading dot") << ".1.2.3" << 0x01020003u << 0x00010003u;
    }
    void toInt()
    {
        QFETCH(QString, text);
        QFETCH(quint32, packed);
        QFETCH(quint32, comparable);
        QStringList const Lines = MiscTest::Errors([&] {
            QCOMPARE(VersionFct_GetVersionToInt(text), packed);
            QCOMPARE(VersionFct_GetVersionToComparableInt(text), comparable);
        });
        QVERIFY2(Lines.isEmpty(), qPrintable(Lines.join('\n')));
    }

    void namingError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("comparableFails");
        QTest::newRow("two parts") << "4.0" << true;
        QTest::newRow("empty") << "" << true;
        // Empty parts count for the comparable form only.
        QTest::newRow("two parts and a dot") << "4..0" << false;
    }
    void namingError()
    {
        QFETCH(QString, text);
        QFETCH(bool, comparableFails);
        QString const Message = "Version " + text + " does not respect naming convention";
        QStringList Lines = MiscTest::Errors([&] { QCOMPARE(VersionFct_GetVersionToInt(text), 0xFFFFFFFFu); });
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), "MISC/VersionFct_Helpers", "VersionFct_GetVersionToInt", Message));
        Lines = MiscTest::Errors(
            [&] { QCOMPARE(VersionFct_GetVersionToComparableInt(text) == 0xFFFFFFFFu, comparableFails); });
        QCOMPARE(Lines.size(), comparableFails ? 1 : 0);
        if (comparableFails)
            QVERIFY(MiscTest::IsLine(Lines.at(0), "MISC/VersionFct_Helpers", "VersionFct_GetVersionToComparableInt",
                                     Message));
    }

    void toString_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("fpga");
        QTest::newRow("release") << 0x0301004Eu << "03.01.78"
                                 << "03.01.00.78";
        QTest::newRow("beta") << 0x8301004Eu << "03.01.78B"
                              << "131.01.00.78";
        QTest::newRow("four-digit build") << 0x0A0B0C0Du << "10.11.3085"
                                          << "10.11.12.13";
        QTest::newRow("fpga tens") << 0x01020A03u << "01.02.2563"
                                   << "01.02.10.03";
        QTest::newRow("fpga 255") << 0x00FF0009u << "00.255.09"
                                  << "00.255.00.09";
        QTest::newRow("zero") << 0u << "00.00.00"
                              << "00.00.00.00";
    }
    void toString()
    {
        QFETCH(quint32, value);
        QFETCH(QString, software);
        QFETCH(QString, fpga);
        QCOMPARE(VersionFct_GetVersiontoString(value), software);
        QCOMPARE(VersionFct_GetFPGAVersiontoString(value), fpga);
    }

    void roundTrip()
    {
        for (QString const Text : {"3.1.78", "0.0.0", "127.255.65535", "12.3.4B"})
            QCOMPARE(VersionFct_GetVersionToInt(VersionFct_GetVersiontoString(VersionFct_GetVersionToInt(Text))),
                     VersionFct_GetVersionToInt(Text));
        QVERIFY(VersionFct_GetVersionToComparableInt("3.1.78") > VersionFct_GetVersionToComparableInt("3.1.78b"));
        QVERIFY(VersionFct_GetVersionToComparableInt("3.2.0") > VersionFct_GetVersionToComparableInt("3.1.78"));
    }
};
DRX_TEST(TestVersionHelpers)

class TestWebAppPaths : public QObject
{
    Q_OBJECT
private slots:
    void realPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("real");
        QTest::newRow("empty") << ""
                               << "QV_APPS/webapp-bundle/";
        QTest::newRow("file in subfolder") << "storage/media/a.png"
                                           << "QV_APPS/webapp-bundle/storage/media/a.png";
        QTest::newRow("trailing slash") << "storage/"
                                        << "QV_APPS/webapp-bundle/storage/";
        QTest::newRow("climbing") << "../../etc/x"
                                  << "QV_APPS/webapp-bundle/../../etc/x";
        QTest::newRow("dot and double slash") << "./a//b"
                                              << "QV_APPS/webapp-bundle/./a//b";
        QTest::newRow("absolute") << "/tmp/export/"
                                  << "/tmp/export/";
        QTest::newRow("absolute climbing") << "/tmp/../etc"
                                           << "/tmp/../etc";
        QTest::newRow("resource") << ":/x"
                                  << ":/x";
    }
    void realPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, real);
        QCOMPARE(WebAppFct_GetRealPath(path), real);
    }

    void inside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("folder itself") << "web" << true;
        QTest::newRow("existing file") << "web/a.txt" << true;
        QTest::newRow("missing file") << "web/new/b.txt" << true;
        QTest::newRow("dot dot back inside") << "web/sub/../a.txt" << true;
        QTest::newRow("dot dot out") << "web/../other/a.txt" << false;
        QTest::newRow("missing then out") << "web/nothing/../../other" << false;
        QTest::newRow("prefix sibling") << "webx/a.txt" << false;
        QTest::newRow("link out") << "web/out/secret" << false;
        QTest::newRow("missing then link out") << "web/nothing/../out/new" << false;
        QTest::newRow("link in") << "web/in/a.txt" << true;
        QTest::newRow("dangling link") << "web/dangling" << false;
        QTest::newRow("link into sibling") << "web/out/web/a.txt" << false;
        QTest::newRow("dot dot after link") << "web/out/../web/a.txt" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absolute inside") << "@/web/a.txt" << true;
        QTest::newRow("absolute outside") << "/etc/passwd" << false;
    }
    void inside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        MiscTest::CURRENT_DIR Dir;
        QVERIFY(QDir().mkpath("web/sub"));
        QVERIFY(QDir().mkpath("other/web"));
        QVERIFY(QDir().mkpath("webx"));
        MiscTest::WriteFile("web/a.txt", "a");
        MiscTest::WriteFile("other/web/a.txt", "a");
        QVERIFY(QFile::link(Dir.Path() + "/other", "web/out"));
        QVERIFY(QFile::link(Dir.Path() + "/web/sub", "web/in"));
        QVERIFY(QFile::link(Dir.Path() + "/other/none", "web/dangling"));
        path.replace('@', Dir.Path());
        QCOMPARE(WebAppFct_IsPathInside(path, "web"), inside);
        QCOMPARE(WebAppFct_IsPathInside(path, Dir.Path() + "/./web/"), inside);
    }

    void folderThroughLink()
    {
        // A folder named through a link is its target.
        MiscTest::CURRENT_DIR Dir;
        QVERIFY(QDir().mkpath("real/x"));
        QVERIFY(QFile::link(Dir.Path() + "/real", "alias"));
        QVERIFY(WebAppFct_IsPathInside("real/x/f", "alias"));
        QVERIFY(WebAppFct_IsPathInside("alias/x/f", "real"));
        QVERIFY(!WebAppFct_IsPathInside("alias/../f", "real"));
        QCOMPARE(WebAppFct_ResolvePath("alias/x/../y"), QFileInfo(Dir.Path()).canonicalFilePath() + "/real/y");
        QVERIFY(WebAppFct_IsPathInside("/anything", "/"));
    }
};
DRX_TEST(TestWebAppPaths)

class TestFreeSpace : public QObject
{
    Q_OBJECT
    static bool Near(qint64 A, qint64 B) { return qAbs(A - B) < (qint64(64) << 20); }
private slots:
    void freeSpace()
    {
        MiscTest::CURRENT_DIR Dir;
        MiscTest::WriteFile("f.bin", "x");
        QCOMPARE(DiskFct_GetFreePartitionSpace(QString()), qint64(0));
        qint64 const Folder = DiskFct_GetFreePartitionSpace(Dir.Path());
        QVERIFY(Folder > 0);
        QVERIFY(Near(DiskFct_GetFreePartitionSpace("f.bin"), Folder));
        QVERIFY(Near(DiskFct_GetFreePartitionSpace(Dir.Path() + "/f.bin"), Folder));
        // A path still to be made is measured on its nearest existing parent.
        QVERIFY(Near(DiskFct_GetFreePartitionSpace("not/yet/made"), Folder));
        QStorageInfo const Storage(Dir.Path());
        if (Storage.isValid())
            QVERIFY(Near(Storage.bytesAvailable(), Folder));
    }
};
DRX_TEST(TestFreeSpace)

#include "tst_helpers.moc"
