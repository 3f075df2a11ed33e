#ifndef PC_PREMATRIX_H
#define PC_PREMATRIX_H

// Synthetic pre-matrices for the allocation tests, built without the
// catalogue: the device's shape (24 screens, 32 scalers, 4 cells of 8 pipes).

#include "PRECONFIG/PRECONFIG_PreData.h"

#include <QList>
#include <QMetaType>
#include <QPair>

Q_DECLARE_METATYPE(TPreData)

namespace PcMatrix
{
// A layer of a synthetic screen: its scaler count and its areas as a mask.
struct LAYER
{
    int Scalers;
    int Areas;
};

// An empty pre-matrix whose cells are present as listed (all by default).
TPreData Empty(QVector<bool> const &Cells = {true, true, true, true});
// 24 area bits from a mask (bit a = area a).
QBitArray Areas(int Mask);
// Screen units of the layers (n, n - 1, ..., 1 each) with the pipes per
// area; pipeCount is their sum.
void Screen(TPreData &Data, int Screen, QVector<LAYER> const &Layers, QVector<int> const &AreaPipes,
            bool Paired = false);
// Scalers in use, and global pipes marked used.
QList<int> InUse(TPreData const &Data);
QList<int> UsedPipes(TPreData const &Data);
// Number of pipes a scaler feeds.
int PipeCount(TPreDataScaler const &Scaler);
}

#endif
