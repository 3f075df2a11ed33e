#ifndef CANVAS_FIXTURE_H
#define CANVAS_FIXTURE_H

// Shared set-up of the canvas, screen and soft-edge manager tests: the
// geometry variables back to their defaults, outputs configured through their
// variables, and a recorder of the order in which variables change.

#include "screen_fixture.h"

#include <QList>
#include <QRect>
#include <QVariant>

#include <vector>

class CLASS_VARS;

namespace CanvasFixture
{
// Every screen, output, slice and soft-edge variable the managers read or write.
QList<CLASS_VARS *> const &GeometryVars();
// Builds the catalogue (once) and puts the geometry variables back to their defaults.
void Reset();

inline void Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
{
    ScreenFixture::Set(Var, Index, Value);
}
inline int Int(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return ScreenFixture::Get(Var, Index).toInt();
}
// The published area of interest of an output and of one of its slices.
QRect Aoi(int Output);
QRect SliceAoi(int Output, int Slice);
// Values of a variable at [First, i] for i from 0 to Count - 1.
QList<int> Ints(CLASS_VARS *Var, int First, int Count);

// An output as the configuration and the format give it.
struct OUTPUT
{
    int Output = 0;
    int Select = 0;
    int Status = 2;
    bool Available = true;
    int Group = 0;
    int Plug = 0;
    int DpBox = 1;
    int Width = 1920;
    int Height = 1080;
    bool RotationEnable = false;
    int Rotation = 0;
    int PosH = 0;
    int PosV = 0;
    int PitchH = 1000;
    int PitchV = 1000;
    int Capability = 1;
    bool AuxAdvanced = false;
};
void Configure(OUTPUT const &Output);

// The start-up synchronisation seen by the debounced managers: a sync object
// of the test's own whose state the test sets.
void SetSynchronised(bool Finished);
}

// Records, in order, the change signals of a list of variables.
class ORDER_RECORDER
{
public:
    explicit ORDER_RECORDER(QList<CLASS_VARS *> const &Vars);
    ~ORDER_RECORDER();
    // "<name>[<linear index>]=<value>" per change.
    QStringList Changes;
    int Count(CLASS_VARS *Var, int LinearIndex = -1) const;

private:
    QList<QMetaObject::Connection> Connections;
};

#endif
