#include "drxtest.h"
#include "qvp_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

#include <memory>
#include <thread>
#include <vector>

// A code table built in the background: every use of the table sees the
// lists as they were given, complete, and a later table replaces it.
class TestQvpCodesBackground : public QObject
{
    Q_OBJECT

    static std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE> Codec()
    {
        return std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE>(
            new CLASS_QVP_TRANSCODER_DEVICE({}, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false));
    }

private slots:
    void sameTableAsAtOnce()
    {
        QvpFixture F;
        CLASS_VARS_BOOL Twin(99, 99, "T", "G", "S", "xTWIN", 0, false, false, nullptr, nullptr, "SYrdy", "SYrdy", 0, 0,
                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL");
        QList<CLASS_VARS *> Second{nullptr, &Twin};
        CLASS_QVP_TRANSCODER_DEVICE AtOnce({&F.External, &Second}, QVP::TERM_LF, QVP::TERM_LF, false, true, false,
                                           false);
        std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE> Later = Codec();
        Later->SetVarsTableListInBackground({F.External, Second});
        // Lists changed after the call do not reach the table.
        F.External.clear();
        Second.clear();
        QCOMPARE(Later->GetCodeTable().size(), AtOnce.GetCodeTable().size());
        for (CLASS_VARS *Var : QList<CLASS_VARS *>{&F.Ready, &F.Short, &F.Query, &F.Label, &F.Grid, &F.Row, &Twin})
            QCOMPARE(Later->GetCodeTable().value(Var->GetCmdStr()), AtOnce.GetCodeTable().value(Var->GetCmdStr()));
        QCOMPARE(Later->GetCodeTable().value("SYrdy"), static_cast<CLASS_VARS *>(&Twin));
    }

    // A decode right after the call finds every code.
    void decodeWaitsForTheTable()
    {
        QvpFixture F;
        for (int Round = 0; Round < 20; ++Round)
        {
            std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE> Later = Codec();
            Later->SetVarsTableListInBackground({F.External});
            QList<EVT> Events;
            QByteArray Answer;
            QVERIFY(Later->DecodeFromString("SYrdy", Events, Answer));
            QCOMPARE(Repr(Events), QString("R xREADY 0"));
        }
    }

    // A table given afterwards, at once, is not overwritten by the earlier build.
    void laterTableWins()
    {
        QvpFixture F;
        QList<CLASS_VARS *> const Only{&F.Row};
        for (int Round = 0; Round < 20; ++Round)
        {
            std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE> Later = Codec();
            Later->SetVarsTableListInBackground({F.External});
            Later->SetVarsTableList({&Only});
            QCOMPARE(Later->GetCodeTable().size(), 1);
            QVERIFY(Later->GetCodeTable().value("SYrdy") == nullptr);
        }
    }

    // First uses from several threads at once, and a transcoder that goes
    // while its table is still being built.
    void firstUsesFromSeveralThreads()
    {
        QvpFixture F;
        for (int Round = 0; Round < 20; ++Round)
        {
            std::unique_ptr<CLASS_QVP_TRANSCODER_DEVICE> Later = Codec();
            Later->SetVarsTableListInBackground({F.External});
            std::vector<int> Found(4, 0);
            std::vector<std::thread> Threads;
            // Read through a const list: a non-const one would detach from
            // the copy the build holds, in every thread at once.
            QList<CLASS_VARS *> const &External = F.External;
            for (int T = 0; T < 4; ++T)
                Threads.emplace_back([&, T] {
                    for (CLASS_VARS *Var : External)
                        Found[size_t(T)] += Later->GetCodeTable().value(Var->GetCmdStr()) == Var;
                });
            for (std::thread &Thread : Threads)
                Thread.join();
            QCOMPARE(Found, std::vector<int>(4, F.External.size()));
            Codec()->SetVarsTableListInBackground({F.External});
        }
    }
};

DRX_TEST(TestQvpCodesBackground)
#include "tst_qvp_codes_background.moc"
