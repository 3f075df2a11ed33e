#include "drxtest.h"
#include "factory_formula.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassLutCube.h"
#include "HDR/LUT_LutHelperFunctions.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <cstdlib>

using namespace FactoryTest;

namespace
{
int const Size = 33;
int const Entries = Size * Size * Size;
QByteArray const Header = "LUT_3D_SIZE 33\n\n";

// One factory file read by a strict parser of its fixed layout: the header,
// then one "d.dddddd d.dddddd d.dddddd" line per entry, red fastest.
struct T_TABLE
{
    QVector<double> values; // 3 per entry
    QString error;

    double At(int r, int g, int b, int component) const { return values[3 * (r + Size * (g + Size * b)) + component]; }
};

T_TABLE ReadStrict(QString const &path)
{
    T_TABLE table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        table.error = "cannot open";
        return table;
    }
    QByteArray const data = file.readAll();
    if (!data.startsWith(Header))
    {
        table.error = "bad header";
        return table;
    }
    int const Line = 27;
    if (data.size() != Header.size() + Entries * Line)
    {
        table.error = "size " + QString::number(data.size());
        return table;
    }
    table.values.resize(3 * Entries);
    char const *p = data.constData() + Header.size();
    for (int n = 0; n < Entries; ++n, p += Line)
        for (int c = 0; c < 3; ++c)
        {
            char const *field = p + 9 * c;
            bool const digits = field[0] == '0' && field[1] == '.' &&
                                std::all_of(field + 2, field + 8, [](char d) { return d >= '0' && d <= '9'; });
            if (!digits || field[8] != (c == 2 ? '\n' : ' '))
            {
                table.error = "bad entry " + QString::number(n);
                return table;
            }
            table.values[3 * n + c] = std::atoi(field + 2) / 1e6;
        }
    return table;
}

bool Run(QString const &program, QStringList const &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
    {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString FactoryPath(QString const &file)
{
    return QString(FACTORY_LUT_DIR) + "/" + file;
}
} // namespace

// The 68 generated factory LUTs: names, layout, black, the neutral axis
// against the conversions they stand for, and gamut round trips.
class TestFactoryLuts : public QObject
{
    Q_OBJECT
    QHash<QString, T_TABLE> Tables;

private slots:
    void initTestCase()
    {
        HdrTest::StartTraces();
        for (QString const &File : FactoryFiles())
            Tables.insert(File, ReadStrict(FactoryPath(File)));
    }

    void namesAndSizes()
    {
        QStringList const Expected = FactoryFiles();
        QCOMPARE(Expected.size(), 68);
        QCOMPARE(QSet<QString>(Expected.begin(), Expected.end()).size(), 68);
        QStringList Found;
        for (QString const Folder : {"QV", "BBC"})
            for (QString const &Name : QDir(FactoryPath(Folder)).entryList(QDir::Files))
                Found << Folder + "/" + Name;
        Found.sort();
        QStringList Sorted = Expected;
        Sorted.sort();
        QCOMPARE(Found, Sorted);
        for (QString const &File : Expected)
            QCOMPARE(QFileInfo(FactoryPath(File)).size(), qint64(970315));
    }

    void layoutAndRange()
    {
        for (QString const &File : FactoryFiles())
        {
            T_TABLE const &T = Tables[File];
            QVERIFY2(T.error.isEmpty(), qPrintable(File + ": " + T.error));
            auto const Range = std::minmax_element(T.values.begin(), T.values.end());
            QVERIFY2(*Range.first >= 0.062745 && *Range.second <= 0.996078, qPrintable(File));
            // Below nominal black every entry is code 16.
            for (int b = 0; b <= 2; ++b)
                for (int g = 0; g <= 2; ++g)
                    for (int r = 0; r <= 2; ++r)
                        for (int c = 0; c < 3; ++c)
                            QVERIFY2(std::fabs(T.At(r, g, b, c) - 16.0 / 255) <= 5e-7, qPrintable(File));
        }
    }

    // The device's own reader takes them as 33-point 3D tables (one file of
    // each folder and kind; the strict reader above has read every file).
    void deviceReaderTakesThem()
    {
        for (QString const &File :
             QStringList{"QV/SDR-709-L_SDR-2020-L_DR.cube", "QV/HDR10-709-L-4000_HLG-2020-L_DR.cube",
                         "BBC/HLG-2020-L_SDR-709-L_BBC-SR-ST.cube", "BBC/SDR-709-L_HLG-2020-L_BBC-DR-ITM.cube"})
        {
            LUT::CLASS_LUT_CUBE const Cube(FactoryPath(File));
            QVERIFY2(Cube.IsValid(), qPrintable(File));
            QCOMPARE(int(Cube.GetLutType()), int(LUT::CLASS_LUT_CUBE::LUT_TYPE_3D));
            QCOMPARE(Cube.GetLutSize(), Size);
            QCOMPARE(Cube.GetEltCount(), Entries);
        }
    }

    void neutralAxis()
    {
        for (QString const &File : FactoryFiles())
        {
            T_TABLE const &T = Tables[File];
            QString const Name = File.section('/', 1);
            for (int n = 0; n < Size; ++n)
            {
                double const X = Nominal(n / 32.0);
                if (X < 0.05 || X > 1.0)
                    continue;
                double const Expected = Code(Neutral(Name, X));
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(
                        std::fabs(T.At(n, n, n, c) - Expected) <= 0.003,
                        qPrintable(
                            QString("%1 at %2: %3, expected %4").arg(File).arg(n).arg(T.At(n, n, n, c)).arg(Expected)));
            }
        }
    }

    // Known points of two conversions, read from the tables between grid points.
    void neutralPoints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<double>>("values"); // at nominal 25, 50, 75 and 100 %
        QTest::newRow("sdr 100 to hdr10")
            << "QV/SDR-709-L_HDR10-709-L-100_DR.cube" << QList<double>{0.225, 0.352, 0.441, 0.508};
        QTest::newRow("hlg to hdr10") << "QV/HLG-709-L_HDR10-709-L-1000_DR.cube"
                                      << QList<double>{0.297, 0.442, 0.581, 0.752};
    }
    void neutralPoints()
    {
        QFETCH(QString, file);
        QFETCH(QList<double>, values);
        LUT::CLASS_LUT_CUBE const Cube(FactoryPath(file));
        QVERIFY(Cube.IsValid());
        for (int n = 0; n < 4; ++n)
        {
            double const X = 0.25 * (n + 1);
            QVERIFY(std::fabs(Neutral(file.section('/', 1), X) - values.at(n)) <= 0.0005);
            float const In = float(Code(X));
            LUT::CLASS_LUT_CUBE::T_LUT_VALUE const Point{In, In, In, 1.0f};
            LUT::CLASS_LUT_CUBE::T_LUT_VALUE Out{};
            LUT::ApplyLutToColor(&Out, &Point, &Cube);
            QVERIFY2(std::fabs(Nominal(Out.g) - values.at(n)) <= 0.003, qPrintable(QString::number(Nominal(Out.g))));
        }
    }

    void gamutRoundTrip_data()
    {
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("back");
        QTest::newRow("sdr") << "SDR-709-L_SDR-2020-L_DR"
                             << "SDR-2020-L_SDR-709-L_DR";
        QTest::newRow("hdr10") << "HDR10-709-L-1000_HDR10-2020-L-1000_DR"
                               << "HDR10-2020-L-1000_HDR10-709-L-1000_DR";
        QTest::newRow("hlg display") << "HLG-709-L_HLG-2020-L_DR"
                                     << "HLG-2020-L_HLG-709-L_DR";
        QTest::newRow("hlg scene") << "HLG-709-L_HLG-2020-L_SR"
                                   << "HLG-2020-L_HLG-709-L_SR";
    }
    void gamutRoundTrip()
    {
        QFETCH(QString, forward);
        QFETCH(QString, back);
        LUT::CLASS_LUT_CUBE const First(FactoryPath("QV/" + forward + ".cube"));
        LUT::CLASS_LUT_CUBE const Second(FactoryPath("QV/" + back + ".cube"));
        LUT::CLASS_LUT_CUBE Both(Size, LUT::CLASS_LUT_CUBE::LUT_TYPE_3D);
        LUT::LutHlp_CombineLut(&Both, &First, &Second);
        // Codes up to 254/255, the top of the tables' range.
        for (int n = 0; n < Size - 1; ++n)
        {
            double const U = std::max(n / 32.0, 16.0 / 255);
            LUT::CLASS_LUT_CUBE::T_LUT_VALUE const &V = Both.GetElt(n, n, n);
            for (float Component : {V.r, V.g, V.b})
                QVERIFY2(std::fabs(Component - U) <= 0.0003,
                         qPrintable(QString("%1 at %2: %3").arg(forward).arg(n).arg(Component)));
        }
        // Away from the neutral axis the gamut really changes.
        QVERIFY(std::fabs(First.GetElt(28, 4, 4).r - First.GetElt(28, 4, 4).g) > 0.01);
    }

    void generatorSelfCheck()
    {
        QByteArray Output;
        QVERIFY(Run(PYTHON_EXECUTABLE, {FACTORY_LUT_GENERATOR, "--check"}, &Output));
        QList<QByteArray> const Lines = Output.trimmed().split('\n');
        QCOMPARE(Lines.size(), 3);
        QVERIFY(Lines.at(0).startsWith("PQ(1000 cd/m2) = 0.7518"));
        QVERIFY(Lines.at(1).startsWith("HLG OETF(1/12) = 0.500000"));
        QVERIFY(Lines.at(2).startsWith("HLG 75 % (cd/m2) = 203."));
        for (QByteArray const &Line : Lines)
            QVERIFY2(Line.endsWith(" ok"), Line.constData());
    }

    // The generator run again writes the same bytes (one table, in process).
    void generatorIsRepeatable()
    {
        QStringList const Files{"BBC/SDR-709-L_HLG-2020-L_BBC-SR-ITM-ST.cube"};
        QString const Script = QFileInfo(FACTORY_LUT_GENERATOR).absolutePath();
        for (QString const &File : Files)
        {
            QByteArray Output;
            QVERIFY(Run(PYTHON_EXECUTABLE,
                        {"-B", "-c",
                         "import sys; sys.path.insert(0, sys.argv[1]); import make_factory_luts as m; "
                         "sys.stdout.write(m.table(sys.argv[2]))",
                         Script, File.section('/', 1)},
                        &Output));
            QFile Stored(FactoryPath(File));
            QVERIFY(Stored.open(QIODevice::ReadOnly));
            QVERIFY2(Stored.readAll() == Output, qPrintable(File));
        }
    }
};

DRX_TEST(TestFactoryLuts)
#include "tst_factory_luts.moc"
