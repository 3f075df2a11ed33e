#include "drxtest.h"
#include "pc_prematrix.h"

#include "PRECONFIG/PRECONFIG_Class2DAlgo.h"

using PcMatrix::LAYER;

namespace
{
QList<int> Range(int First, int Last)
{
    QList<int> List;
    for (int i = First; i <= Last; ++i)
        List << i;
    return List;
}

QVector<LAYER> Repeat(LAYER const &Layer, int Count)
{
    return QVector<LAYER>(Count, Layer);
}

// A request whose single screen 0 holds the layers and pipes given.
TPreData OneScreen(QVector<LAYER> const &Layers, QVector<int> const &AreaPipes, bool Paired = false,
                   QVector<bool> const &Cells = {true, true, true, true})
{
    TPreData Data = PcMatrix::Empty(Cells);
    PcMatrix::Screen(Data, 0, Layers, AreaPipes, Paired);
    return Data;
}

// A screen whose unit-first pass fails where the area-first pass fits (one cell).
TPreData PassFallback()
{
    return OneScreen({{1, 2}, {2, 3}, {2, 1}, {3, 1}}, {1, 1}, false, {true, false, false, false});
}

// Two screens that the first attempt cannot place and the second can.
TPreData SecondAttempt()
{
    TPreData Data = PcMatrix::Empty({true, true, false, false});
    PcMatrix::Screen(Data, 0, {{1, 3}, {3, 3}}, {2, 3});
    PcMatrix::Screen(Data, 1, {{4, 7}}, {3, 3, 1});
    return Data;
}
}

// The 2D allocation on synthetic pre-matrices: what fits, where layers land,
// the background pipes and the fallbacks between passes and attempts.
class TestLayerAlgorithm : public QObject
{
    Q_OBJECT
private slots:
    void newRequest_data()
    {
        QTest::addColumn<TPreData>("Request");
        QTest::addColumn<bool>("Fits");
        QTest::addColumn<QList<int>>("InUse");
        QTest::addColumn<QList<int>>("Pipes");

        TPreData Excluded = OneScreen(Repeat({1, 1}, 25), {});
        Excluded.screens[0].excluded = true;
        QTest::newRow("all screens empty") << PcMatrix::Empty() << true << QList<int>() << QList<int>();
        QTest::newRow("24 units") << OneScreen(Repeat({1, 1}, 24), {1}) << true << Range(0, 23) << QList<int>{0, 8, 16};
        QTest::newRow("25 units") << OneScreen(Repeat({1, 1}, 25), {1}) << false << QList<int>() << QList<int>();
        QTest::newRow("units without pipes") << OneScreen({{1, 1}}, {}) << false << QList<int>() << QList<int>();
        QTest::newRow("layer on an area without pipes")
            << OneScreen({{1, 2}}, {1}) << false << QList<int>() << QList<int>();
        QTest::newRow("excluded screen") << Excluded << true << QList<int>() << QList<int>();
        // Areas 0 and 1 have pipes and no layer: 31, 30, then 23, 22.
        QTest::newRow("background pipes")
            << OneScreen({{1, 4}}, {2, 2, 1}) << true << QList<int>{0} << QList<int>{0, 22, 23, 30, 31};
        // Stacked above scaler 1, the 3-scaler layer skips 2 and 3 (block rule).
        QTest::newRow("3 scalers after 2 layers")
            << OneScreen({{1, 1}, {1, 1}, {3, 1}}, {1}) << true << QList<int>{0, 1, 4, 5, 6} << QList<int>{0};
        // Paired: 2 scalers, then 4 from the next block start.
        QTest::newRow("paired 2-unit layer")
            << OneScreen({{1, 1}, {2, 1}}, {1}, true) << true << QList<int>{0, 1, 4, 5, 6, 7} << QList<int>{0};
        // The ninth layer on one pipe opens the next cell at its first scaler
        // (free-free search), the tenth stacks on it.
        QTest::newRow("next cell") << OneScreen(Repeat({1, 1}, 10), {1}) << true << Range(0, 9) << QList<int>{0, 8};
        QTest::newRow("8-scaler layer") << OneScreen({{8, 1}}, {1}) << false << QList<int>() << QList<int>();
        // Four pipes per scaler: the fifth takes another scaler for the unit.
        QTest::newRow("five pipes, one layer") << OneScreen({{1, 1}}, {5}) << true << QList<int>{0, 1} << Range(0, 4);
        QTest::newRow("no cell present") << OneScreen({{1, 1}}, {1}, false, {false, false, false, false}) << false
                                         << QList<int>() << QList<int>();
    }

    void newRequest()
    {
        QFETCH(TPreData, Request);
        QFETCH(bool, Fits);
        QFETCH(QList<int>, InUse);
        QFETCH(QList<int>, Pipes);
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        QCOMPARE(Algo.NewRequest(Request), Fits);
        if (!Fits)
            return;
        TPreData const Result = Algo.GetResult();
        QCOMPARE(PcMatrix::InUse(Result), InUse);
        QCOMPARE(PcMatrix::UsedPipes(Result), Pipes);
        for (TPreDataScaler const &Scaler : Result.scalers)
            QVERIFY(PcMatrix::PipeCount(Scaler) <= 4);
    }

    // Stacked layers share the cell pipe in ascending scaler order, each on
    // the screen pipe of the layer below.
    void stacking()
    {
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        QVERIFY(Algo.NewRequest(OneScreen({{1, 1}, {2, 1}}, {1})));
        TPreData const Result = Algo.GetResult();
        for (int Scaler = 0; Scaler < 3; ++Scaler)
        {
            QCOMPARE(Result.scalers.at(Scaler).unit, Scaler);
            QCOMPARE(Result.scalers.at(Scaler).pipeUse[0], 1);
        }
        // Paired units: each unit's companion is in use without a pipe.
        QVERIFY(Algo.NewRequest(OneScreen({{2, 1}}, {1}, true)));
        TPreData const Paired = Algo.GetResult();
        QCOMPARE(PcMatrix::InUse(Paired), Range(0, 3));
        QCOMPARE(Paired.scalers.at(1).unit, 0);
        QCOMPARE(PcMatrix::PipeCount(Paired.scalers.at(1)), 0);
        QCOMPARE(Paired.scalers.at(2).unit, 1);
        QCOMPARE(Paired.scalers.at(2).pipeUse[0], 1);
    }

    // A paired screen starts on an empty cell; the others search in plain order.
    void searchOrder()
    {
        TPreData Data = PcMatrix::Empty();
        PcMatrix::Screen(Data, 0, {{1, 1}}, {1});
        PcMatrix::Screen(Data, 1, {{1, 1}}, {1}, true);
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        QVERIFY(Algo.NewRequest(Data));
        TPreData const Result = Algo.GetResult();
        // The paired screen goes first, on scalers 0 and 1; screen 0 follows.
        QCOMPARE(Result.scalers.at(0).screen, 1);
        QCOMPARE(Result.scalers.at(2).screen, 0);

        Algo.WorkData() = Result;
        Algo.PreMatrix2DRiduvuEtablishScalerSearchMapping(false);
        QCOMPARE(PreMatrix2DRiduvuScalerMapping[0], 8);
        QCOMPARE(PreMatrix2DRiduvuScalerMapping[23], 31);
        QCOMPARE(PreMatrix2DRiduvuScalerMapping[24], 0);
        Algo.PreMatrix2DRiduvuEtablishScalerSearchMapping(true);
        QCOMPARE(PreMatrix2DRiduvuScalerMapping[24], 24);
    }

    void backgroundReservation()
    {
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        Algo.WorkData() = PcMatrix::Empty();
        QVERIFY(Algo.PreMatrix2DReserveMePipe(0));
        QVERIFY(PcMatrix::UsedPipes(Algo.WorkData()).isEmpty());
        QVERIFY(Algo.PreMatrix2DReserveMePipe(2));
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), (QList<int>{30, 31}));
        QVERIFY(Algo.PreMatrix2DReserveMePipe(2));
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), (QList<int>{22, 23, 30, 31}));

        // Only the first cell: a reservation larger than its pipes fails and
        // keeps what it took; releasing a screen leaves reservations alone.
        Algo.WorkData() = PcMatrix::Empty({true, false, false, false});
        QVERIFY(!Algo.PreMatrix2DReserveMePipe(9));
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), Range(0, 7));
        Algo.PreMatrix2DRiduvuCleanScreen(0);
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), Range(0, 7));
    }

    void releaseScreen()
    {
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        QVERIFY(Algo.NewRequest(OneScreen({{1, 1}, {1, 1}}, {2, 1})));
        Algo.WorkData() = Algo.GetResult();
        // Area 1 has no layer: its pipe is reserved (31).
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), (QList<int>{0, 1, 31}));
        QCOMPARE(Algo.PreMatrix2DGetScalerPipeUsedCount(0), 2);
        TPreDataScaler Found;
        QVERIFY(Algo.PreMatrix2DRiduvuFindLastScalerOnPipe(&Found, 1, 0));
        QCOMPARE(Found.unit, 0);
        QVERIFY(!Algo.PreMatrix2DRiduvuFindLastScalerOnPipe(&Found, 0, 0));
        Algo.PreMatrix2DRiduvuCleanScreen(0);
        QVERIFY(PcMatrix::InUse(Algo.WorkData()).isEmpty());
        QCOMPARE(PcMatrix::UsedPipes(Algo.WorkData()), QList<int>{31});
        QCOMPARE(Algo.PreMatrix2DGetScalerPipeUsedCount(0), 0);
        // The released scalers keep their screen and unit.
        QCOMPARE(Algo.WorkData().scalers.at(1).unit, 1);
    }

    // A screen whose first pass fails is tried with the other pass; a
    // request the first attempt cannot place gets the second attempt, which
    // starts again from the request's pipes.
    void fallbacks()
    {
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Passes;
        Passes.WorkData() = PassFallback();
        Passes.PreMatrix2DResetScreenNScalers();
        Passes.PreMatrix2DRiduvuEtablishScalerSearchMapping(true);
        QVERIFY(!Passes.UnitFirstPass(0));
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        QVERIFY(Algo.NewRequest(PassFallback()));

        CLASS_ZOVOZ_RIDUVU_2D_ALGO First;
        First.WorkData() = SecondAttempt();
        First.PreMatrix2DResetScreenNScalers();
        QVERIFY(!First.PreMatrix2DRiduvu2Attrib(false));
        // With the first attempt's pipe marks left in place it would fail.
        First.PreMatrix2DResetScreenNScalers();
        First.WorkData().scalers = SecondAttempt().scalers;
        QVERIFY(!First.PreMatrix2DRiduvu2Attrib(true));
        QVERIFY(Algo.NewRequest(SecondAttempt()));
        TPreData const Result = Algo.GetResult();
        for (TPreDataScaler const &Scaler : Result.scalers)
            QVERIFY(PcMatrix::PipeCount(Scaler) <= 4);
    }

    // Free pipe of a scaler: four pipes at most, none a cell scaler feeds,
    // and the cell pipe not taken.
    void freePipe()
    {
        CLASS_ZOVOZ_RIDUVU_2D_ALGO Algo;
        TPreData Data = PcMatrix::Empty();
        Data.scalers[1].inUse = true;
        Data.scalers[1].pipeUse[2] = 1;
        Data.pipes[3].used = true;
        Algo.WorkData() = Data;
        QVERIFY(Algo.PreMatrix2DIsScalerPipeIsFree(0, 0));
        QVERIFY(!Algo.PreMatrix2DIsScalerPipeIsFree(0, 2));
        QVERIFY(!Algo.PreMatrix2DIsScalerPipeIsFree(5, 2));
        QVERIFY(Algo.PreMatrix2DIsScalerPipeIsFree(9, 2));
        QVERIFY(!Algo.PreMatrix2DIsScalerPipeIsFree(0, 3));
        for (int j = 4; j < 7; ++j)
            Algo.WorkData().scalers[1].pipeUse[j] = j;
        QVERIFY(!Algo.PreMatrix2DIsScalerPipeIsFree(1, 7));
        QVERIFY(Algo.PreMatrix2DIsScalerPipeIsFree(0, 7));
    }
};

DRX_TEST(TestLayerAlgorithm)
#include "tst_layer_algo.moc"
