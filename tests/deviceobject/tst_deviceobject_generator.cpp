// The table generator refuses item lists that would build a wrong tree.

#include "drxtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace
{
QByteArray const Header = "position\tkind\ttype\tname\tparent\tdimension\tvariable\tpath\n";
// A small valid table with one row of each kind or more. The refused rows lean on it: 2 is a plain
// node, 3 a property node, 4 a leaf that already binds xDEV, and 7 is the next free position.
QByteArray const Good = "1\troot\t0\tDeviceObject\t\t\t\t\n"
                        "2\tnode\t1\tsystem\t1\t\t\tsystem\n"
                        "3\tnode\t1\t@props\t2\t\t\tsystem/@props\n"
                        "4\tleaf\t3\tdev\t3\t\txDEV\tsystem/@props/dev\n"
                        "5\tnode\t1\t$card\t2\t\t\tsystem/$card\n"
                        "6\tdim\t2\t@items\t5\tDIM_CARD\t\tsystem/$card/@items\n";

struct Run
{
    // -1 stands for a run that did not exit normally, -2 for one that reported success but left no
    // output file.
    int Code = -1;
    QString Error;
};

Run Generate(QByteArray const &Rows)
{
    QString const Dir = DrxTest::TempDir() + "/gen";
    QDir().mkpath(Dir);
    QFile Tree(Dir + "/tree.tsv"), Dims(Dir + "/dimensions.tsv");
    Tree.open(QIODevice::WriteOnly);
    Tree.write(Header + Rows);
    Tree.close();
    Dims.open(QIODevice::WriteOnly);
    // DIM_CARD is the one dimension declared, so a row that names DIM_NONE refers to an unknown
    // one.
    Dims.write("position\tname\tmin\tmax\tenumeration\trevision\n1\tDIM_CARD\t0\t20\tENUM_CARD\t1\n");
    Dims.close();
    // The runs share one directory. An out.cpp left by an earlier run would satisfy the existence
    // check below.
    QFile::remove(Dir + "/out.cpp");
    QProcess P;
    P.start(QStandardPaths::findExecutable("python3"),
            {DRX_SOURCE_DIR "/deviceobject/gen_deviceobject.py", Tree.fileName(), Dims.fileName(), Dir + "/out.cpp"});
    P.waitForFinished(30000);
    Run R;
    R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Error = QString::fromUtf8(P.readAllStandardError());
    if (R.Code == 0 && !QFile::exists(Dir + "/out.cpp"))
        R.Code = -2;
    return R;
}
} // namespace

class TestDeviceObjectGenerator : public QObject
{
    Q_OBJECT
private slots:
    void good() { QCOMPARE(Generate(Good).Code, 0); }

    void refused_data()
    {
        // Each row is appended to Good and breaks it in one place; message is a part of the
        // expected error text.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent later") << QByteArray("7\tnode\t1\tnext\t9\t\t\tx\n") << "does not precede";
        QTest::newRow("parent is a leaf") << QByteArray("7\tnode\t1\tnext\t4\t\t\tx\n") << "is a leaf";
        // Row 5 already put $card under parent 2.
        QTest::newRow("same name twice") << QByteArray("7\tnode\t1\t$card\t2\t\t\tx\n") << "a second child";
        QTest::newRow("unknown dimension") << QByteArray("7\tdim\t2\t@items\t2\tDIM_NONE\t\tx\n") << "dimension node";
        // The name dev2 is new under @props, so the clash lies in the variable xDEV alone.
        QTest::newRow("variable twice") << QByteArray("7\tleaf\t3\tdev2\t3\t\txDEV\tx\n") << "bound twice";
        QTest::newRow("type and kind") << QByteArray("7\tnode\t3\tnext\t2\t\t\tx\n") << "does not match kind";
        // Position 8 directly after 6 leaves a gap.
        QTest::newRow("position") << QByteArray("8\tnode\t1\tnext\t2\t\t\tx\n") << "position";
        QTest::newRow("leaf without variable") << QByteArray("7\tleaf\t3\tnext\t3\t\t\tx\n") << "with variable";
        QTest::newRow("bad name") << QByteArray("7\tnode\t1\tNext\t2\t\t\tx\n") << "bad name";
    }
    void refused()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, message);
        Run const R = Generate(Good + extra);
        // Exactly 1, so that a crash (-1) or a missing output (-2) does not pass for a refusal.
        QCOMPARE(R.Code, 1);
        QVERIFY2(R.Error.contains(message), qPrintable(R.Error));
    }
};

DRX_TEST(TestDeviceObjectGenerator)
#include "tst_deviceobject_generator.moc"
