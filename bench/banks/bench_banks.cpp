// Recall time of a bank of 781 variables and save latency after a change.

#include "bank_fixture.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace BankFixture;

static CLASS_VARS_DIM const Dim16("DIM_BENCH_16", 0, 15, nullptr, 0);
static CLASS_VARS_INDEX const Index16("IDX_BENCH_16", {&Dim16}, 0);
static QHash<QString, CLASS_VARS_INDEX const *> const Indexes{{"IDX_BENCH_16", &Index16}};
static int const VarCount = 781;

// Half indexed unsigned variables, half strings, each holding values off default.
static void AddVars(Run &R)
{
    for (int i = 0; i < VarCount; ++i)
    {
        if (i % 2 == 0)
            R.Add(MakeUnsigned(static_cast<unsigned int>(100 + i), QString("vBenchU%1").arg(i), &Index16, 1));
        else
            R.Add(MakeString(static_cast<unsigned int>(100 + i), QString("vBenchS%1").arg(i), nullptr, 3));
    }
}

static void Fill(Run &R, unsigned int Seed)
{
    for (auto &Var : R.Vars)
    {
        if (auto *U = dynamic_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(Var.get()))
            for (int k = 0; k < 16; k += 3)
                U->LinearSetVarUnsigned(Src, Seed + static_cast<unsigned int>(k), k);
        else if (auto *S = dynamic_cast<CLASS_VARS_STRING *>(Var.get()))
            S->LinearSetString(Src, QString("text %1").arg(Seed), 0);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    for (int Type : {1, 2})
    {
        auto const SaveType = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(Type);
        QTemporaryDir Dir;
        Paths P{Dir.path()};
        QElapsedTimer Clock;
        {
            Run R(P, SaveType);
            AddVars(R);
            R.Start(&Indexes);
            Fill(R, 7);
            Clock.start();
            R.Fat->FlushAndStopBanks();
            std::printf("type %d: flush of %d changed variables: %lld ms\n", Type, VarCount,
                        static_cast<long long>(Clock.elapsed()));
        }
        QList<double> Recalls;
        for (int Round = 0; Round < 5; ++Round)
        {
            Run R(P, SaveType);
            AddVars(R);
            Clock.start();
            R.Start(&Indexes);
            Recalls << Clock.nsecsElapsed() / 1e6;
            auto *First = dynamic_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(R.Vars.front().get());
            if (First->LinearGetVarUnsignedValue(Src, 3) != 10u)
            {
                std::printf("recall failed\n");
                return 1;
            }
        }
        std::printf("type %d: load + recall + switch to save mode of %d variables: median %.1f ms (min %.1f)\n", Type,
                    VarCount, DrxBench::Median(Recalls), DrxBench::Minimum(Recalls));

        // Save latency: from a change (after a quiet period) until the file is committed.
        Run R(P, SaveType);
        AddVars(R);
        R.Start(&Indexes);
        // The recall marked every variable for a rewrite: let that finish first.
        Clock.start();
        auto AnyPending = [&R] {
            for (auto &V : R.Vars)
                if (V->GetMemInfo()->IsBeingSaved())
                    return true;
            return false;
        };
        while (AnyPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("type %d: rewrite of the %d recalled variables after start-up: %lld ms\n", Type, VarCount,
                    static_cast<long long>(Clock.elapsed()));
        QList<double> Latencies;
        auto *Var = dynamic_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(R.Vars.front().get());
        for (int Round = 0; Round < 10; ++Round)
        {
            QEventLoop Quiet;
            QTimer::singleShot(400, &Quiet, &QEventLoop::quit);
            Quiet.exec();
            Clock.start();
            Var->LinearSetVarUnsigned(Src, 1000u + static_cast<unsigned int>(Round), 0);
            while (Var->GetMemInfo()->IsBeingSaved())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            Latencies << Clock.nsecsElapsed() / 1e6;
        }
        std::printf("type %d: save latency after a change (request to file committed): median %.1f ms, max %.1f ms\n",
                    Type, DrxBench::Median(Latencies), DrxBench::Maximum(Latencies));
    }
    return 0;
}
