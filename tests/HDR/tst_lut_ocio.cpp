#include "drxtest.h"
#include "drxtool.h"
#include "hdr_fixture.h"

#include "HDR/LUT_LutHelperFunctions.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

using namespace HdrTest;

namespace
{
bool Run(QString const &Program, QStringList const &Arguments, QByteArray *Output = nullptr)
{
    QProcess Process;
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(60000))
    {
        Process.kill();
        Process.waitForFinished(5000);
        return false;
    }
    if (Output != nullptr)
        *Output = Process.readAllStandardOutput();
    return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

// The colour ociochecklut gives for one input.
VALUE Checked(QString const &File, VALUE const &In)
{
    QByteArray Output;
    if (!Run("ociochecklut",
             {File, QString::number(In.r, 'g', 9), QString::number(In.g, 'g', 9), QString::number(In.b, 'g', 9)},
             &Output))
        return {NAN, NAN, NAN, NAN};
    QList<QByteArray> const Words = Output.trimmed().split('\n').last().simplified().split(' ');
    if (Words.size() < 3)
        return {NAN, NAN, NAN, NAN};
    return {Words[0].toFloat(), Words[1].toFloat(), Words[2].toFloat(), 1.0f};
}

QList<VALUE> const Points{
    {0.3f, 0.5f, 0.7f, 1}, {0.93f, 0.04f, 0.41f, 1}, {0.75f, 0.25f, 0.6f, 1}, {0.0f, 1.0f, 0.62f, 1}};
} // namespace

// .cube files of another tool read by the device, and the device's files read by it.
class TestLutOcio : public QObject
{
    Q_OBJECT
    QTemporaryDir Dir;

private slots:
    void initTestCase()
    {
        StartTraces();
        if (QStandardPaths::findExecutable("ociobakelut").isEmpty() ||
            QStandardPaths::findExecutable("ociochecklut").isEmpty())
            DRX_MISSING_TOOL("ociobakelut/ociochecklut",
                             "ociobakelut or ociochecklut missing (Debian package opencolorio-tools)");
    }

    void bakedTablesRead_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("33 points") << 33;
        QTest::newRow("65 points") << 65;
    }
    void bakedTablesRead()
    {
        QFETCH(int, size);
        QString const File = Dir.filePath(QString("baked%1.cube").arg(size));
        QVERIFY(Run("ociobakelut", {"--slope", "0.8", "0.9", "1.0", "--sat", "0.6", "--offset", "0.02", "0", "0.01",
                                    "--format", "resolve_cube", "--cubesize", QString::number(size), File}));
        CUBE Baked(File);
        QVERIFY(Baked.IsValid());
        QCOMPARE(int(Baked.GetLutType()), int(CUBE::LUT_TYPE_3D));
        QCOMPARE(Baked.GetLutSize(), size);
        QCOMPARE(Baked.GetEltCount(), size * size * size);
        CUBE Table33(33, CUBE::LUT_TYPE_3D);
        if (size == 33)
            Table33 = Baked;
        else
            LUT::LutHlp_ResizeLutToSize33(&Table33, &Baked, true, true);
        // The transform is linear, so resampling keeps it within the file's rounding.
        for (VALUE const &In : Points.mid(0, size == 33 ? Points.size() : 2))
        {
            VALUE Ours;
            LUT::ApplyLutToColor(&Ours, &In, &Table33);
            VALUE const Theirs = Checked(File, In);
            QVERIFY2(Near(Ours, Theirs, 1e-4f), qPrintable(Text(Ours) + " " + Text(Theirs)));
        }
        // On the 33-point grid the resampled table is the baked one.
        for (int n : {3, 32})
        {
            VALUE const In{n / 32.0f, (32 - n) / 32.0f, n / 64.0f, 1};
            VALUE Ours;
            LUT::ApplyLutToColor(&Ours, &In, &Table33);
            QVERIFY2(Near(Ours, Checked(File, In), 1e-4f), qPrintable(Text(Ours)));
        }
    }

    void deviceTablesReadByTheTool()
    {
        CUBE Device = HdrTest::Table(33, [](int i, int j, int k) { return Warp(i / 32.0f, j / 32.0f, k / 32.0f); });
        QString const File = Dir.filePath("device.cube");
        QVERIFY(LUT::LutHlp_WriteLutCube(&Device, File));
        QString const Back = Dir.filePath("back.cube");
        QVERIFY(Run("ociobakelut", {"--lut", File, "--format", "resolve_cube", "--cubesize", "33", Back}));
        CUBE const Rebaked(Back);
        QVERIFY(Rebaked.IsValid());
        for (int n = 0; n < 35937; n += 11)
        {
            int const i = n % 33, j = n / 33 % 33, k = n / 1089;
            QVERIFY(Near(Rebaked.GetElt(i, j, k), Device.GetElt(i, j, k), 2e-6f));
        }
        for (VALUE const &In : Points)
        {
            VALUE Ours;
            LUT::ApplyLutToColor(&Ours, &In, &Device);
            VALUE const Theirs = Checked(File, In);
            QVERIFY2(Near(Ours, Theirs, 1e-4f), qPrintable(Text(Ours) + " " + Text(Theirs)));
        }
    }
};

DRX_TEST(TestLutOcio)
#include "tst_lut_ocio.moc"
