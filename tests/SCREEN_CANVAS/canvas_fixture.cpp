/*
 * Prepares the variables that the canvas managers work on and reads back what they publish.
 * Reset() builds the catalogue, then puts the variables chosen by GeometryVars() back to their
 * defaults; Configure() next describes one output through its variables, and the manager under
 * test picks them up from there. Aoi(), SliceAoi() and Ints() read results. ORDER_RECORDER listens
 * to change signals for as long as it lives, and SetSynchronised() puts a sync object of the
 * tests' own in the global pointer.
 */
#include "canvas_fixture.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

QList<CLASS_VARS *> const &CanvasFixture::GeometryVars()
{
    static QList<CLASS_VARS *> List;
    // Built on the first call and kept for the whole process. Reset() therefore calls
    // ScreenFixture::Catalogue() before it asks for the list.
    if (!List.isEmpty())
        return List;
    // Compared with the start of the name: "xOUT_AOI_" takes the requests xOUT_AOI_SCREEN_... as
    // well as the results xOUT_AOI_STATUS_.... A geometry variable that matches no prefix has to
    // be added by name below, or its value leaks from one test into the next.
    QStringList const Prefixes{"xOUT_AOI_",
                               "xOUT_SLICE_",
                               "xSCREEN_",
                               "xCONFIGOUTPUT_STATUS_",
                               "xOUT_STATUS_",
                               "xOUT_SCREEN_CFG_",
                               "xSOFTEDGE_",
                               "xSCREENLAYER_STATUS_",
                               "xCONFIGCONFIG_UPDATE",
                               "xOUT_FORMAT_UPDATE"};
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        for (QString const &Prefix : Prefixes)
            if (Var->GetVarName().startsWith(Prefix) && !Var->GetVarName().startsWith("xSCREEN_PRESET_") &&
                !Var->GetVarName().startsWith("xSCREEN_NATIVESET_"))
            {
                List << Var;
                break;
            }
    // The names starting with "n" match no prefix, and the two preset variables were left out by
    // the xSCREEN_PRESET_ exception.
    List << nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc << nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc
         << nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc << xSCREEN_PRESET_STATUS_UNMODIFIED_Desc
         << xSCREEN_PRESET_SET_UNMODIFIED_Desc;
    return List;
}

void CanvasFixture::Reset()
{
    ScreenFixture::Catalogue();
    ScreenFixture::Reset(GeometryVars());
    // The result is dropped so that a test that checks the errors later doesn't see those from
    // before it.
    ScreenFixture::TakeErrors();
}

QList<int> CanvasFixture::Ints(CLASS_VARS *Var, int First, int Count)
{
    QList<int> Values;
    for (int i = 0; i < Count; ++i)
        Values << Int(Var, {First, i});
    return Values;
}

// Select counts screens from 1, so Select 3 means screen index 2, and 0 means no screen. The size
// goes both to the format and to the output's status, and a test can change one of them
// afterwards. No update request is raised here; that is left to the test.
void CanvasFixture::Configure(OUTPUT const &O)
{
    std::vector<int> const At{O.Output};
    Set(xCONFIGOUTPUT_STATUS_GLOBAL_Desc, At, O.Status);
    Set(xCONFIGOUTPUT_STATUS_SCREENAUX_SELECT_Desc, At, O.Select);
    Set(xCONFIGOUTPUT_STATUS_GROUP_Desc, At, O.Group);
    Set(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, At, O.Plug);
    Set(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, At, O.DpBox);
    Set(xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, At, O.Capability);
    Set(xCONFIGOUTPUT_STATUS_ROTATION_ENABLE_Desc, At, O.RotationEnable);
    Set(nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc, At, O.AuxAdvanced ? 1 : 0);
    Set(xOUT_STATUS_AVAILABLE_Desc, At, O.Available);
    Set(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, At, O.Width);
    Set(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, At, O.Height);
    Set(xOUT_STATUS_SIZE_H_Desc, At, O.Width);
    Set(xOUT_STATUS_SIZE_V_Desc, At, O.Height);
    Set(xOUT_AOI_SCREEN_ROTATION_Desc, At, O.Rotation);
    Set(xOUT_AOI_SCREEN_POS_H_Desc, At, O.PosH);
    Set(xOUT_AOI_SCREEN_POS_V_Desc, At, O.PosV);
    Set(xOUT_AOI_SCREEN_PITCH_RATIO_H_Desc, At, O.PitchH);
    Set(xOUT_AOI_SCREEN_PITCH_RATIO_V_Desc, At, O.PitchV);
}

void CanvasFixture::SetSynchronised(bool Finished)
{
    // One object for the whole process, never deleted, so the global pointer stays valid between
    // tests.
    static CLASS_SIGNAL_SYNCHRO_MOC_FINISH *Fake = nullptr;
    if (Fake == nullptr)
        Fake = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    SynchroFinishedObj = Fake;
    // The state is set on a real change and not repeated when it is already the one asked for.
    if (Fake->SyncroIsFinished() != Finished)
        Fake->SetSyncroStatut(Finished);
}

ORDER_RECORDER::ORDER_RECORDER(QList<CLASS_VARS *> const &Vars)
{
    // Connected without a receiver object, so each lambda runs directly inside the emission, which
    // keeps Changes in the order of the signals. A variable listed twice is recorded twice.
    for (CLASS_VARS *Var : Vars)
        Connections << QObject::connect(
            Var, &CLASS_VARS::SIGNAL_NewValueEvent,
            [this](CLASS_VARS *Changed, QStringList const &, int Index, QVariant const &Value) {
                Changes << QString("%1[%2]=%3").arg(Changed->GetVarName()).arg(Index).arg(Value.toString());
            });
}

// The lambdas hold a pointer to this recorder and the variables outlive it; a connection left in
// place would write into a destroyed list.
ORDER_RECORDER::~ORDER_RECORDER()
{
    for (QMetaObject::Connection const &Connection : Connections)
        QObject::disconnect(Connection);
}

int ORDER_RECORDER::Count(CLASS_VARS *Var, int LinearIndex) const
{
    // The brackets make the match exact: index 3 gives "NAME[3]", which doesn't take "NAME[30]",
    // and "NAME[" doesn't take a longer name. A negative index counts the changes at every index.
    QString const Prefix = Var->GetVarName() + "[" + (LinearIndex >= 0 ? QString::number(LinearIndex) + "]" : "");
    int Found = 0;
    for (QString const &Change : Changes)
        if (Change.startsWith(Prefix))
            ++Found;
    return Found;
}

QRect CanvasFixture::Aoi(int Output)
{
    return QRect(Int(xOUT_AOI_STATUS_POS_H_Desc, {Output}), Int(xOUT_AOI_STATUS_POS_V_Desc, {Output}),
                 Int(xOUT_AOI_STATUS_SIZE_H_Desc, {Output}), Int(xOUT_AOI_STATUS_SIZE_V_Desc, {Output}));
}

QRect CanvasFixture::SliceAoi(int Output, int Slice)
{
    return QRect(Int(xOUT_SLICE_AOI_STATUS_POS_H_Desc, {Output, Slice}),
                 Int(xOUT_SLICE_AOI_STATUS_POS_V_Desc, {Output, Slice}),
                 Int(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, {Output, Slice}),
                 Int(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, {Output, Slice}));
}
