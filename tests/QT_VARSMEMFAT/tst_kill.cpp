/*
 * Starts a child process that saves banks, kills it after a random delay and starts it again on
 * the same folder, to show that a sudden end leaves neither a damaged file nor a value that was
 * not reported. The child talks through its output: a first line "R n" gives the value it
 * recalled, later lines "W n" the values it wrote. Written gathers the latter across rounds, and
 * each new recall is looked up in it.
 */
#include "bank_fixture.h"
#include "drxtest.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

using namespace BankFixture;

class TestBankKill : public QObject
{
    Q_OBJECT

    // Every bank file below Root has a name matching its CRC and decodes.
    static void CheckAllFiles(QString const &Root, CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type, int &Count)
    {
        QDirIterator It(Root, QStringList{"*.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
        {
            QString const Path = It.next();
            QByteArray Content;
            // The running child removes an older file once its newer one is
            // written: a file gone since the listing is not a fault.
            bool const Valid = CheckFileValidity(It.fileInfo(), Content);
            if (!Valid && !QFileInfo::exists(Path))
                continue;
            QVERIFY2(Valid, qPrintable(Path));
            QVERIFY2(!BankDataToJson(Content, Type).isEmpty(), qPrintable(Path));
            ++Count;
        }
    }

private slots:
    void killWhileSaving_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("binary json") << 1;
        QTest::newRow("cbor") << 2;
    }
    void killWhileSaving()
    {
        QFETCH(int, type);
        QTemporaryDir Dir;
        // The seed is fixed per type, so the delays repeat from run to run.
        QRandomGenerator Random(static_cast<quint32>(1234 + type));
        // Zero stands for nothing recalled, which the first round on an empty folder may report.
        QSet<unsigned int> Written{0};
        int Saved = 0;
        int const Kills = 13;
        // Runs 14 rounds for 13 kills: the last one checks what the 13th kill left and stops
        // there.
        for (int Round = 0; Round <= Kills; ++Round)
        {
            QProcess Child;
            Child.setProgram(QStringLiteral(BANK_CHILD_PATH));
            Child.setArguments({Dir.path(), QString::number(type), QString::number((Round + 1) * 1000000)});
            Child.start();
            QVERIFY(Child.waitForStarted());
            QByteArray Output;
            // Output may arrive in pieces, so it is gathered up to the first line end; "W" lines
            // that came along stay in Output for the parsing after the kill.
            while (!Output.contains('\n'))
            {
                QVERIFY2(Child.waitForReadyRead(10000), "child gave no recall line");
                Output += Child.readAllStandardOutput();
            }
            QByteArray const First = Output.left(Output.indexOf('\n'));
            QVERIFY2(First.startsWith("R "), First.constData());
            unsigned int const Recalled = First.mid(2).toUInt();
            // Any value reported so far passes, not just the latest.
            QVERIFY2(Written.contains(Recalled), First.constData());
            // At least 6 rounds (13 / 2) must recall a value other than zero, or the kills came
            // too early to test anything.
            if (Recalled != 0)
                ++Saved;
            int Count = 0;
            CheckAllFiles(Dir.path() + "/QV_USER_INTERNAL", static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(type),
                          Count);
            if (Round == Kills)
            {
                Child.kill();
                Child.waitForFinished();
                break;
            }
            QTest::qWait(static_cast<int>(Random.bounded(40, 450)));
            Child.kill();
            QVERIFY(Child.waitForFinished(5000));
            // What the child printed before it died is still in the pipe; without this read its
            // last writes would be missing from Written, and the next recall could fail wrongly.
            Output += Child.readAllStandardOutput();
            for (QByteArray const &Line : Output.split('\n'))
                if (Line.startsWith("W "))
                    Written.insert(Line.mid(2).toUInt());
        }
        // Most runs lived long enough to store something.
        QVERIFY(Saved >= Kills / 2);
    }
};

DRX_TEST(TestBankKill)
#include "tst_kill.moc"
