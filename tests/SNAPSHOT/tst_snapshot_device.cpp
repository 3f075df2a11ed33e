#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace
{
QString const SNAPSHOTS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/Snapshots/";
QString const PICTURES = "QV_APPS/webapp-bundle/dist/server/assets/media/snapshots/";

// Name and target (below the picture folder) of every link in a folder.
QMap<QString, QString> Links(DrxTest::Session const &S, QString const &Folder, QString const &Root)
{
    QMap<QString, QString> Found;
    for (QFileInfo const &Info :
         QDir(S.FilePath(SNAPSHOTS + Folder)).entryInfoList(QDir::Files | QDir::System, QDir::Name))
        if (Info.isSymLink())
        {
            QString const Target = QFile::symLinkTarget(Info.filePath());
            Found.insert(Info.fileName(), Target.startsWith(Root) ? Target.mid(Root.size()) : "<" + Target + ">");
        }
    return Found;
}

QMap<QString, QString> Expected(QString const &Folder, QString const &Prefix, int Count)
{
    QMap<QString, QString> Names;
    for (int N = 1; N <= Count; ++N)
        Names.insert(Prefix + QString::number(N) + ".png", Folder + Prefix + QString::number(N) + ".png");
    return Names;
}
}

// The real draxim on a temporary session with the web application's
// pictures: the snapshot links of a fresh start, and a second start over
// links and thumbnail files.
class TestSnapshotDevice : public QObject
{
    Q_OBJECT

private slots:
    void startupLinks()
    {
        DrxTest::Session S(DrxTest::Session::NO_CARDS);
        S.CopyWebAppAssets();
        QString const Root = QDir(S.Path()).canonicalPath() + "/" + PICTURES;
        QMap<QString, QString> Inputs = Expected("inputs/", "IN_", 24);
        QMap<QString, QString> Outputs = Expected("outputs/", "OUT_", 20);
        Outputs.insert("OUT_MTVW_1.png", "outputs/OUT_MTVW_1.png");
        Outputs.insert("OUT_MTVW_2.png", "outputs/OUT_MTVW_2.png");
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            QCOMPARE(Links(S, "Inputs", Root), Inputs);
            QCOMPARE(Links(S, "Outputs", Root), Outputs);
            QCOMPARE(QDir(S.FilePath(SNAPSHOTS + "Inputs")).entryList(QDir::Files | QDir::System).size(), 24);
            QCOMPARE(QDir(S.FilePath(SNAPSHOTS + "Outputs")).entryList(QDir::Files | QDir::System).size(), 22);
            // The links resolve to the shipped 1920 x 1080 pictures.
            for (QString const &Link : {QString("Inputs/IN_24.png"), QString("Outputs/OUT_MTVW_1.png")})
                QCOMPARE(QImageReader(S.FilePath(SNAPSHOTS + Link)).size(), QSize(1920, 1080));
            QCOMPARE(D.Shutdown(), 0);
        }

        // A second start replaces links and plain files alike; the paths of
        // the streams without a start link keep what stands there.
        QVERIFY(QFile::remove(S.FilePath(SNAPSHOTS + "Inputs/IN_1.png")));
        DrxTest::WriteFile(S.FilePath(SNAPSHOTS + "Inputs/IN_1.png"), "an earlier thumbnail");
        QVERIFY(QFile::remove(S.FilePath(SNAPSHOTS + "Outputs/OUT_2.png")));
        QVERIFY(QFile::link(S.FilePath("settings.ini"), S.FilePath(SNAPSHOTS + "Outputs/OUT_2.png")));
        DrxTest::WriteFile(S.FilePath(SNAPSHOTS + "Inputs/IN_25.png"), "kept");
        DrxTest::WriteFile(S.FilePath(SNAPSHOTS + "Outputs/OUT_21.png"), "kept too");
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(Links(S, "Inputs", Root), Inputs);
        QCOMPARE(Links(S, "Outputs", Root), Outputs);
        QCOMPARE(DrxTest::ReadFile(S.FilePath(SNAPSHOTS + "Inputs/IN_25.png")), QByteArray("kept"));
        QCOMPARE(DrxTest::ReadFile(S.FilePath(SNAPSHOTS + "Outputs/OUT_21.png")), QByteArray("kept too"));
        QCOMPARE(D.Shutdown(), 0);
        QVERIFY2(!S.ErrorTrace().contains("SNAPSHOT/"), qPrintable(S.ErrorTrace()));
    }
};

DRX_TEST(TestSnapshotDevice)
#include "tst_snapshot_device.moc"
