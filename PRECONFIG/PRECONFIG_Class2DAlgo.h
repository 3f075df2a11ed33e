#ifndef PRECONFIG_CLASS2DALGO_H
#define PRECONFIG_CLASS2DALGO_H

// 2D allocation of the screens' layer units to the scalers and cell pipes of
// the processing cells. Works on a copy of the pre-matrix only: no variable
// is read or written, the sizes come from the pre-matrix's own lists.

#include "PRECONFIG_PreData.h"

#include <QObject>

// Scaler search order of the free-free search, rewritten before every screen.
constexpr int PREMATRIX_MAPPING_SIZE = 32;
extern int PreMatrix2DRiduvuScalerMapping[PREMATRIX_MAPPING_SIZE];

class CLASS_ABSTRACT_2D_ALGO : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_ABSTRACT_2D_ALGO(QObject *Parent = nullptr);
    ~CLASS_ABSTRACT_2D_ALGO() override = 0;

    // Allocates every screen of Request; true when all were placed.
    virtual bool NewRequest(TPreData Request) = 0;
    // The working pre-matrix, meaningful after a successful request.
    TPreData GetResult() const { return Work; }

protected:
    TPreData Work;
};

class CLASS_ZOVOZ_RIDUVU_2D_ALGO : public CLASS_ABSTRACT_2D_ALGO
{
public:
    explicit CLASS_ZOVOZ_RIDUVU_2D_ALGO(QObject *Parent = nullptr);
    ~CLASS_ZOVOZ_RIDUVU_2D_ALGO() override;

    bool NewRequest(TPreData Request) override;

    void PreMatrix2DResetScreenNScalers();
    bool PreMatrix2DRiduvu2Attrib(bool AreaFirst);
    void PreMatrix2DRiduvuEtablishScalerSearchMapping(bool Identity);
    bool PreMatrix2DReserveMePipe(int Count);
    // The four searches, tried in this order to place screen pipe Pipe of
    // head unit Unit (Count scalers); Previous is the unit below it on the
    // same area, -1 when there is none.
    bool PreMatrix2DRiduvuFindScalerFromPipe(int Pipe, int Screen, int Unit, int Count, int Previous);
    bool PreMatrix2DRiduvuFindFreeFromPipe(int Pipe, int Screen, int Unit, int Count, int Previous);
    bool PreMatrix2DRiduvuFindFreeFromUsedScaler(int Pipe, int Screen, int Unit, int Count);
    bool PreMatrix2DRiduvuFindFreeFree(int Pipe, int Screen, int Unit, int Count);
    void PreMatrix2DRiduvuCleanScreen(int Screen);
    bool PreMatrix2DIsScalerPipeIsFree(int Scaler, int Pipe) const;
    int PreMatrix2DGetScalerPipeUsedCount(int Scaler) const;
    bool PreMatrix2DRiduvuFindLastScalerOnPipe(TPreDataScaler *Found, int Scaler, int Pipe) const;

    // The two passes over one screen's head units, areas and pipes: area by
    // area, or unit by unit; each stops at the first pipe it cannot place.
    bool AreaFirstPass(int Screen);
    bool UnitFirstPass(int Screen);

    // The working pre-matrix, for tests that drive single steps.
    TPreData &WorkData() { return Work; }

private:
    int ScalersPerCell() const;
    bool Place(int Pipe, int Screen, int Unit, int Area);
    // Pipe j of scaler Scaler whose nearest feeder below it is the previous
    // unit on screen pipe Pipe; -1 when none.
    int PipeOverPrevious(int Scaler, int Pipe, int Screen, int Previous) const;
    // Writes Count units from Scaler, Step apart: the pipe always, the
    // assignment when Assign, the companion after each unit when Companion.
    void WriteRun(int Scaler, int Count, int Step, int Pipe, int PipeEntry, int Screen, int Unit, bool Assign,
                  bool Companion);
    bool RunFits(int Scaler, int Count, int Step, bool Companion) const;
};

#endif
