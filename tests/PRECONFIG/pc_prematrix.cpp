/*
 * Builds allocation input by hand and lists what an allocation marked as used. Start from Empty(),
 * then call Screen() once for each screen wanted, because it appends units to those already there.
 */
#include "pc_prematrix.h"

#include "PRECONFIG/PRECONFIG_ScreenAllocation.h"

TPreData PcMatrix::Empty(QVector<bool> const &Cells)
{
    CLASS_SCREEN_ALLOCATION Allocation({});
    Allocation.ResetPreData(Cells, 2, 64);
    return Allocation.PreData;
}

QBitArray PcMatrix::Areas(int Mask)
{
    // Mask 5 sets areas 0 and 2; mask bits from 24 up are ignored.
    QBitArray Bits(24);
    for (int Area = 0; Area < 24; ++Area)
        Bits.setBit(Area, (Mask >> Area) & 1);
    return Bits;
}

void PcMatrix::Screen(TPreData &Data, int Screen, QVector<LAYER> const &Layers, QVector<int> const &AreaPipes,
                      bool Paired)
{
    TPreDataScreen &S = Data.screens[Screen];
    S.areaPipes = AreaPipes;
    // Areas left out of a short list get 0 pipes.
    S.areaPipes.resize(24);
    S.pipeCount = 0;
    for (int Pipes : AreaPipes)
        S.pipeCount += Pipes;
    S.paired = Paired;
    for (LAYER const &Layer : Layers)
        for (int t = Layer.Scalers; t >= 1; --t)
        {
            // The three lists grow together, so one index describes one unit. Layers of 2 and 1
            // scalers give units 2, 1, 1.
            S.units << t;
            S.unitAreas << Areas(Layer.Areas);
            S.unitPaired << Paired;
        }
}

QList<int> PcMatrix::InUse(TPreData const &Data)
{
    QList<int> List;
    for (int Scaler = 0; Scaler < Data.scalers.size(); ++Scaler)
        if (Data.scalers.at(Scaler).inUse)
            List << Scaler;
    return List;
}

QList<int> PcMatrix::UsedPipes(TPreData const &Data)
{
    QList<int> List;
    for (int Pipe = 0; Pipe < Data.pipes.size(); ++Pipe)
        if (Data.pipes.at(Pipe).used)
            List << Pipe;
    return List;
}

int PcMatrix::PipeCount(TPreDataScaler const &Scaler)
{
    int Count = 0;
    // Entries are counted, not summed: 0, 3, 1 gives 2.
    for (int Use : Scaler.pipeUse)
        Count += Use != 0 ? 1 : 0;
    return Count;
}
