#include "drxtest.h"
#include "pc_prematrix.h"

#include "PRECONFIG/PRECONFIG_ScreenAllocation.h"

#include <memory>

// The pipeUse entries of consecutive scalers.
using T_PIPE_LISTS = QList<std::array<int, 8>>;
Q_DECLARE_METATYPE(T_PIPE_LISTS)

namespace
{
constexpr int Screens = 24;
// ENUM_SCREEN_MODE
constexpr int Disabled = 0;
constexpr int Freestyle = 1;
constexpr int Stacked = 2;

// An allocation over the device's sizes with the cells given.
std::unique_ptr<CLASS_SCREEN_ALLOCATION> Allocation(QVector<bool> const &Cells = {true, true, true, true})
{
    std::unique_ptr<CLASS_SCREEN_ALLOCATION> A(new CLASS_SCREEN_ALLOCATION({}));
    A->ResetPreData(Cells, 2, 64);
    return A;
}

// Loads a screen as the screen load does: mode, outputs, layers, areas.
void Load(CLASS_SCREEN_ALLOCATION &A, int Screen, int Mode, QVector<int> const &OutputPipes,
          QVector<int> const &LayerScalers, QVector<int> const &CutAndFill = {})
{
    TPreDataScreen &S = A.PreData.screens[Screen];
    S.mode = Mode;
    S.outputPipes = OutputPipes;
    S.outputAreas = QVector<int>(OutputPipes.size(), 0);
    S.layerScalers = LayerScalers;
    S.layerCutAndFill = CutAndFill.isEmpty() ? QVector<int>(LayerScalers.size(), 0) : CutAndFill;
    S.layerAreas = QVector<QBitArray>(LayerScalers.size(), PcMatrix::Areas(1));
    S.screenAreas = PcMatrix::Areas(1);
}

bool PlainFit(CLASS_SCREEN_ALLOCATION &A)
{
    return A.PreMatrixTryFit(Screens, 0, 0, 0, false, Screens, 0, 0);
}

std::array<int, 8> Pipes(std::initializer_list<int> Values)
{
    std::array<int, 8> Array{};
    int i = 0;
    for (int Value : Values)
        Array[i++] = Value;
    return Array;
}
}

// Requirements of the screens, the fit, the capacity probes, the scramble
// and the stacked-screen hand-back, on loaded pre-matrices.
class TestScreenAllocation : public QObject
{
    Q_OBJECT
private slots:
    void screenPipes_data()
    {
        QTest::addColumn<QVector<int>>("OutputPipes");
        QTest::addColumn<bool>("Fits");
        QTest::addColumn<int>("PipeCount");
        QTest::newRow("32 pipes") << QVector<int>{8, 8, 8, 8} << true << 32;
        QTest::newRow("33rd pipe") << QVector<int>{8, 8, 8, 1, 8} << false << 32;
        QTest::newRow("outputs without pipes") << QVector<int>{0, -1, 2} << true << 2;
    }

    void screenPipes()
    {
        QFETCH(QVector<int>, OutputPipes);
        QFETCH(bool, Fits);
        QFETCH(int, PipeCount);
        auto A = Allocation();
        Load(*A, 0, Freestyle, OutputPipes, {1});
        QCOMPARE(A->ComputeScreen(0, Screens, 0, 0, 0, false, Screens, 0, 0), Fits);
        QCOMPARE(A->PreData.screens.at(0).pipeCount, PipeCount);
    }

    // Screens that fit alone fail together beyond the pipe capacity (64);
    // a stacked screen claims no pipes of its own.
    void pipeCapacity()
    {
        auto A = Allocation();
        for (int Screen = 0; Screen < 3; ++Screen)
            Load(*A, Screen, Freestyle, {8, 8, 8}, {1});
        QVERIFY(A->ComputeScreen(0, Screens, 0, 0, 0, false, Screens, 0, 0));
        QVERIFY(A->ComputeScreen(1, Screens, 0, 0, 0, false, Screens, 0, 0));
        QVERIFY(!A->ComputeScreen(2, Screens, 0, 0, 0, false, Screens, 0, 0));
        QCOMPARE(A->PreData.pipesClaimed, 72);
        QVERIFY(!PlainFit(*A));

        auto B = Allocation();
        Load(*B, 0, Freestyle, {8, 8, 8}, {1});
        Load(*B, 1, Freestyle, {8, 8, 8}, {1});
        Load(*B, 2, Stacked, {8, 8, 8}, {1});
        for (int Screen = 0; Screen < 3; ++Screen)
            QVERIFY(B->ComputeScreen(Screen, Screens, 0, 0, 0, false, Screens, 0, 0));
        QCOMPARE(B->PreData.pipesClaimed, 48);
        QCOMPARE(B->PreData.screens.at(2).pipeCount, 24);
    }

    void pairing_data()
    {
        QTest::addColumn<QVector<int>>("OutputPipes");
        QTest::addColumn<QVector<int>>("LayerScalers");
        QTest::addColumn<QVector<int>>("CutAndFill");
        QTest::addColumn<bool>("Paired");
        QTest::addColumn<QVector<int>>("Units");
        QTest::addColumn<QVector<int>>("AllUnits");
        QTest::newRow("5 pipes, 4-scaler layers") << QVector<int>{4, 1} << QVector<int>{4, 4} << QVector<int>{0, 0}
                                                  << true << QVector<int>{2, 1, 2, 1} << QVector<int>{4, 2, 4, 2};
        QTest::newRow("5 pipes, 2 scalers without cut-and-fill")
            << QVector<int>{4, 1} << QVector<int>{2} << QVector<int>{0} << true << QVector<int>{1} << QVector<int>{2};
        // A 4K cut-and-fill layer is loaded as 4 scalers.
        QTest::newRow("5 pipes, 4K cut-and-fill") << QVector<int>{4, 1} << QVector<int>{4} << QVector<int>{1} << true
                                                  << QVector<int>{2, 1} << QVector<int>{4, 2};
        QTest::newRow("5 pipes, 2 scalers with cut-and-fill")
            << QVector<int>{4, 1} << QVector<int>{2} << QVector<int>{1} << false << QVector<int>{2, 1}
            << QVector<int>{2, 1};
        QTest::newRow("8 pipes, DUAL layer")
            << QVector<int>{8} << QVector<int>{1} << QVector<int>{0} << false << QVector<int>{1} << QVector<int>{1};
        QTest::newRow("4 pipes") << QVector<int>{4} << QVector<int>{4} << QVector<int>{0} << false
                                 << QVector<int>{4, 3, 2, 1} << QVector<int>{4, 3, 2, 1};
        QTest::newRow("5 pipes, one DUAL layer among 4K")
            << QVector<int>{4, 1} << QVector<int>{4, 1} << QVector<int>{0, 0} << false << QVector<int>{4, 3, 2, 1, 1}
            << QVector<int>{4, 3, 2, 1, 1};
        QTest::newRow("5 pipes, no layer")
            << QVector<int>{4, 1} << QVector<int>() << QVector<int>() << false << QVector<int>() << QVector<int>();
    }

    void pairing()
    {
        QFETCH(QVector<int>, OutputPipes);
        QFETCH(QVector<int>, LayerScalers);
        QFETCH(QVector<int>, CutAndFill);
        QFETCH(bool, Paired);
        QFETCH(QVector<int>, Units);
        QFETCH(QVector<int>, AllUnits);
        auto A = Allocation();
        Load(*A, 0, Freestyle, OutputPipes, LayerScalers, CutAndFill);
        QVERIFY(A->ComputeScreen(0, Screens, 0, 0, 0, false, Screens, 0, 0));
        TPreDataScreen const &S = A->PreData.screens.at(0);
        QCOMPARE(S.paired, Paired);
        QCOMPARE(S.units, Units);
        QCOMPARE(S.allUnits, AllUnits);
        QCOMPARE(S.unitPaired, QVector<bool>(Units.size(), Paired));
        // Cut-and-fill is marked on the head of its layer only.
        if (!CutAndFill.isEmpty() && CutAndFill.first() == 1)
            QCOMPARE(S.allUnitCutAndFill.first(), true);
        QCOMPARE(S.allUnitCutAndFill.count(true), CutAndFill.count(1));
    }

    // A stacked screen takes over the units of the screen below it (same
    // perspective flag); after the fit, the hand-back returns that screen's
    // scalers to it.
    void stackedScreens()
    {
        auto A = Allocation();
        Load(*A, 0, Freestyle, {1}, {1});
        Load(*A, 1, Stacked, {}, {1, 1});
        QVERIFY(PlainFit(*A));
        TPreDataScreen const &Below = A->PreData.screens.at(0);
        TPreDataScreen const &Top = A->PreData.screens.at(1);
        QVERIFY(Below.units.isEmpty());
        QVERIFY(Below.noBackgroundPipes);
        QCOMPARE(Below.allUnits, QVector<int>{1});
        QCOMPARE(Top.units, (QVector<int>{1, 1, 1}));
        QCOMPARE(Top.pipeCount, 1);
        QCOMPARE(A->PreData.pipesClaimed, 1);
        QCOMPARE(A->PreData.scalers.at(0).screen, 1);
        QCOMPARE(A->PreData.scalers.at(2).unit, 2);

        A->PreConfigFixScalerLayer(0);
        QCOMPARE(A->PreData.scalers.at(0).screen, 0);
        QCOMPARE(A->PreData.scalers.at(0).unit, 0);
        QCOMPARE(A->PreData.scalers.at(1).screen, 1);
        QCOMPARE(A->PreData.scalers.at(1).unit, 0);
        QCOMPARE(A->PreData.scalers.at(2).unit, 1);
        // Only a screen whose units moved up hands anything back.
        A->PreConfigFixScalerLayer(1);
        QCOMPARE(A->PreData.scalers.at(2).unit, 1);

        // A chain of two stacked screens unwinds one screen at a time.
        auto C = Allocation();
        Load(*C, 0, Freestyle, {1}, {1});
        Load(*C, 1, Stacked, {}, {1});
        Load(*C, 2, Stacked, {}, {1});
        QVERIFY(C->ProcessScreen(PlainFit(*C), false));
        for (int Scaler = 0; Scaler < 3; ++Scaler)
        {
            QCOMPARE(C->PreData.scalers.at(Scaler).screen, Scaler);
            QCOMPARE(C->PreData.scalers.at(Scaler).unit, 0);
        }

        // A different perspective flag: nothing is shared.
        auto D = Allocation();
        Load(*D, 0, Freestyle, {1}, {1});
        Load(*D, 1, Stacked, {}, {1});
        D->PreData.screens[1].excluded = true;
        QVERIFY(PlainFit(*D));
        QCOMPARE(D->PreData.screens.at(0).units, QVector<int>{1});
        QVERIFY(!D->PreData.screens.at(0).noBackgroundPipes);
        QCOMPARE(D->PreData.screens.at(1).units, QVector<int>{1});
    }

    void scramble_data()
    {
        QTest::addColumn<T_PIPE_LISTS>("Before");
        QTest::addColumn<T_PIPE_LISTS>("After");
        QTest::newRow("pipes 0 and 1") << T_PIPE_LISTS{Pipes({1, 2})} << T_PIPE_LISTS{Pipes({1, 0, 2})};
        // The same old pipe gives the same new pipe to every scaler.
        QTest::newRow("shared pipe") << T_PIPE_LISTS{Pipes({1, 2}), Pipes({0, 3})}
                                     << T_PIPE_LISTS{Pipes({1, 0, 2}), Pipes({0, 0, 3})};
        // No free pipe in a pair the third scaler has not taken: old 7 keeps
        // the last pipe left, 7, beside 6 (the pair rule gives way).
        QTest::newRow("pair rule waived")
            << T_PIPE_LISTS{Pipes({1, 2, 3, 4}), Pipes({0, 0, 0, 0, 5, 6, 7}), Pipes({0, 0, 0, 8, 9, 10, 0, 11})}
            << T_PIPE_LISTS{Pipes({1, 0, 2, 0, 3, 0, 4}), Pipes({0, 5, 0, 6, 0, 7}), Pipes({0, 9, 0, 10, 0, 0, 8, 11})};
    }

    void scramble()
    {
        QFETCH(T_PIPE_LISTS, Before);
        QFETCH(T_PIPE_LISTS, After);
        auto A = Allocation();
        for (int Scaler = 0; Scaler < Before.size(); ++Scaler)
        {
            A->PreData.scalers[Scaler].inUse = true;
            A->PreData.scalers[Scaler].pipeUse = Before.at(Scaler);
            // The second cell gets the same pipes: it is scrambled on its own.
            A->PreData.scalers[8 + Scaler].pipeUse = Before.at(Scaler);
        }
        A->PreConfigScrambleMe();
        for (int Scaler = 0; Scaler < After.size(); ++Scaler)
        {
            QCOMPARE(A->PreData.scalers.at(Scaler).pipeUse, After.at(Scaler));
            QCOMPARE(A->PreData.scalers.at(8 + Scaler).pipeUse, After.at(Scaler));
            QCOMPARE(A->PreData.scalers.at(Scaler).pipeIndex[0], 0);
        }
    }

    // The applied result is always scrambled, the pending one on request.
    void scrambledResults()
    {
        for (bool Pending : {true, false})
            for (bool Scramble : {false, true})
            {
                auto A = Allocation();
                Load(*A, 0, Freestyle, {2}, {1});
                A->ScrambleState = Scramble;
                QVERIFY(A->ProcessScreen(PlainFit(*A), Pending));
                bool const Scrambled = !Pending || Scramble;
                QCOMPARE(A->PreData.scalers.at(0).pipeUse, Scrambled ? Pipes({1, 0, 2}) : Pipes({1, 2}));
                // The pipe marks stay those of the allocation.
                QCOMPARE(PcMatrix::UsedPipes(A->PreData), (QList<int>{0, 1}));
            }
    }

    // Spare capacity of one screen with one output pipe and one DUAL layer,
    // the first cell alone present (8 scalers, 8 pipes).
    void capacity()
    {
        auto A = Allocation({true, false, false, false});
        Load(*A, 0, Freestyle, {1}, {1});
        Load(*A, 1, Disabled, {1}, {1});
        QVERIFY(A->ProcessScreen(PlainFit(*A), true));
        TPreDataScreen const &S = A->PreData.screens.at(0);
        // 1-scaler layers stack on the 7 scalers left; 2-scaler ones fit at
        // 1, 4 and 6 (blocks of four); paired small layers count double.
        QCOMPARE(S.freeLayers, (QVector<int>{7, 3}));
        QCOMPARE(S.freePairedLayers, (QVector<int>{3, 1}));
        QCOMPARE(S.freePipes, 7);
        QCOMPARE(A->PreData.screens.at(1).freeLayers, (QVector<int>{0, 0}));
        QCOMPARE(A->PreData.screens.at(1).freePipes, 0);
        // The last fit restores the allocation of the settings as loaded.
        QCOMPARE(PcMatrix::InUse(A->PreData), QList<int>{0});
        QCOMPARE(A->PreData.screens.at(0).units, QVector<int>{1});

        // At most 24 test layers of one scaler; an applied pass measures nothing.
        auto B = Allocation();
        Load(*B, 0, Freestyle, {1}, {});
        QVERIFY(B->ProcessScreen(PlainFit(*B), true));
        QCOMPARE(B->PreData.screens.at(0).freeLayers, (QVector<int>{24, 12}));
        QCOMPARE(B->PreData.screens.at(0).freePipes, 31);
        QVERIFY(B->ProcessScreen(PlainFit(*B), false));
        QCOMPARE(B->PreData.screens.at(0).freeLayers, (QVector<int>{0, 0}));

        // A fit that failed is not measured.
        auto C = Allocation();
        Load(*C, 0, Freestyle, {1}, {1});
        C->PreData.screens[0].freePipes = 5;
        QVERIFY(!C->ProcessScreen(false, true));
        QCOMPARE(C->PreData.screens.at(0).freePipes, 5);
    }

    void areaBits()
    {
        CLASS_SCREEN_ALLOCATION A({});
        QBitArray Two(24);
        Two.setBit(0);
        Two.setBit(2);
        QCOMPARE(A.AreaBitArayToSDWord(Two), 5);
        QBitArray High(40);
        High.setBit(35);
        QCOMPARE(A.AreaBitArayToSDWord(High), 0);
        QCOMPARE(A.AreaBitArayToSDWord(QBitArray()), 0);
        QBitArray All(40, true);
        QCOMPARE(A.AreaBitArayToSDWord(All), 0x7FFFFFFF);
    }
};

DRX_TEST(TestScreenAllocation)
#include "tst_screen_allocation.moc"
