/*
 * Checks the generated cube files by letting the OpenColorIO command line tools read them and
 * comparing the neutral colours they return with the formula helpers. One test bakes each file to
 * a 7-point cube and reads the grey diagonal of the result; the other sends four single greys
 * through a few chosen files. Both build a list of commands, hand it to RunAll, then match each
 * process to its input by its position in the list. Expected values come from Neutral, given the
 * file name and level, passed through Code.
 */
#include "drxtest.h"
#include "drxtool.h"
#include "factory_formula.h"
#include "hdr_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

using namespace FactoryTest;

namespace
{
QString FactoryPath(QString const &file)
{
    return QString(FACTORY_LUT_DIR) + "/" + file;
}

// The three components of the last line a finished process printed; NAN when it failed.
QList<double> LastColour(QProcess &process)
{
    // Any tolerance check against NAN is false, so a failed tool cannot pass as a colour.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {NAN, NAN, NAN};
    // Empty output still splits into one empty entry, so last() has an element to return and the
    // word count below catches it. The call also drains the output, so a process can be read only
    // once.
    QList<QByteArray> const Words =
        process.readAllStandardOutput().trimmed().split('\n').last().simplified().split(' ');
    if (Words.size() < 3)
        return {NAN, NAN, NAN};
    return {Words[0].toDouble(), Words[1].toDouble(), Words[2].toDouble()};
}

// Runs every command, a few at a time; false for a command that did not finish.
bool RunAll(QList<QPair<QString, QStringList>> const &commands, QList<QProcess *> &done)
{
    int const Parallel = 4;
    int next = 0;
    QList<QProcess *> running;
    while (next < commands.size() || !running.isEmpty())
    {
        // Up to four processes run at once and the loop waits for the oldest. With ten commands, 0
        // to 3 start together and 4 starts after 0 has finished, even if 2 ended earlier.
        while (running.size() < Parallel && next < commands.size())
        {
            QProcess *const Process = new QProcess;
            Process->setStandardInputFile(QProcess::nullDevice());
            Process->start(commands.at(next).first, commands.at(next).second);
            running.append(Process);
            // Appended in command order, so done.at(n) belongs to commands.at(n). The caller
            // deletes the processes.
            done.append(Process);
            ++next;
        }
        QProcess *const First = running.takeFirst();
        // The wait is limited to two minutes; a program that could not be started also ends up
        // here.
        if (!First->waitForFinished(120000))
        {
            First->kill();
            First->waitForFinished(5000);
            return false;
        }
    }
    return true;
}
} // namespace

// The factory files read by another program's LUT reader.
class TestFactoryOcio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HdrTest::StartTraces();
        if (QStandardPaths::findExecutable("ociobakelut").isEmpty() ||
            QStandardPaths::findExecutable("ociochecklut").isEmpty())
            DRX_MISSING_TOOL("ociobakelut/ociochecklut",
                             "ociobakelut or ociochecklut missing (Debian package opencolorio-tools)");
    }

    // Every file is resampled by the other reader at 7 points per axis, between
    // the tables' own points; its neutral axis follows the conversion.
    void everyFileResampled()
    {
        QString const Dir = DrxTest::TempDir() + "/ocio-baked";
        QDir().mkpath(Dir);
        QStringList const Files = FactoryFiles();
        QList<QPair<QString, QStringList>> Commands;
        // The outputs are numbered because the file names carry a folder, such as QV/, and the
        // same index finds each one again after the run.
        for (int n = 0; n < Files.size(); ++n)
            Commands.append({"ociobakelut",
                             {"--lut", FactoryPath(Files.at(n)), "--format", "resolve_cube", "--cubesize", "7",
                              Dir + QString("/%1.cube").arg(n)}});
        QList<QProcess *> Processes;
        bool const Finished = RunAll(Commands, Processes);
        for (int n = 0; n < Processes.size(); ++n)
        {
            QProcess *const P = Processes.at(n);
            QVERIFY2(Finished && P->exitStatus() == QProcess::NormalExit && P->exitCode() == 0,
                     qPrintable(Files.at(n) + ": " + P->readAllStandardError()));
            QFile Baked(Dir + QString("/%1.cube").arg(n));
            QVERIFY(Baked.open(QIODevice::ReadOnly));
            QList<QByteArray> const Lines = Baked.readAll().trimmed().split('\n');
            QCOMPARE(Lines.first(), QByteArray("LUT_3D_SIZE 7"));
            // One header line plus 7 x 7 x 7 entries; the trim above keeps a final newline from
            // counting as a further line.
            QCOMPARE(Lines.size(), 1 + 343);
            for (int k = 0; k < 7; ++k)
            {
                double const X = Nominal(k / 6.0);
                // Grid points with a nominal level below 5 % or above 100 % are not compared.
                if (X < 0.05 || X > 1.0)
                    continue;
                double const Expected = Code(Neutral(Files.at(n).section('/', 1), X));
                QList<QByteArray> const Words = Lines.at(1 + k * (1 + 7 + 49)).simplified().split(' ');
                QCOMPARE(Words.size(), 3);
                for (QByteArray const &W : Words)
                    QVERIFY2(std::fabs(W.toDouble() - Expected) <= 0.003,
                             qPrintable(QString("%1 at %2/6: %3, expected %4")
                                            .arg(Files.at(n))
                                            .arg(k)
                                            .arg(W.constData())
                                            .arg(Expected)));
            }
        }
        qDeleteAll(Processes);
    }

    // Single colours through the other reader, at nominal 25 to 100 %.
    void checkedPoints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("sdr 100 to hdr10") << "QV/SDR-709-L_HDR10-709-L-100_DR.cube";
        QTest::newRow("hlg to hdr10") << "QV/HLG-709-L_HDR10-709-L-1000_DR.cube";
        QTest::newRow("hdr10 4000 to hlg 2020") << "QV/HDR10-709-L-4000_HLG-2020-L_DR.cube";
        QTest::newRow("bbc hlg to sdr") << "BBC/HLG-2020-L_SDR-709-L_BBC-SR-ST.cube";
        QTest::newRow("sdr to hlg, expanded") << "QV/SDR-2020-L_HLG-2020-L_DR-ITM.cube";
    }
    void checkedPoints()
    {
        QFETCH(QString, file);
        QList<QPair<QString, QStringList>> Commands;
        for (int n = 1; n <= 4; ++n)
        {
            // The same value goes to all three channels, since Neutral predicts greys only.
            QString const In = QString::number(Code(0.25 * n), 'f', 6);
            Commands.append({"ociochecklut", {FactoryPath(file), In, In, In}});
        }
        QList<QProcess *> Processes;
        QVERIFY(RunAll(Commands, Processes));
        for (int n = 1; n <= 4; ++n)
        {
            double const Expected = Code(Neutral(file.section('/', 1), 0.25 * n));
            // Levels count from 1 and processes from 0, so 25 % is process 0.
            for (double Component : LastColour(*Processes.at(n - 1)))
                QVERIFY2(
                    std::fabs(Component - Expected) <= 0.003,
                    qPrintable(
                        QString("%1 at %2 %: %3, expected %4").arg(file).arg(25 * n).arg(Component).arg(Expected)));
        }
        qDeleteAll(Processes);
    }
};

DRX_TEST(TestFactoryOcio)
#include "tst_factory_ocio.moc"
