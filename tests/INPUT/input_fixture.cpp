/*
 * Gives the input tests a running catalogue and short ways to drive it. InputFixture_Start() has
 * to come first, as it builds the catalogue and the synchronisation object the other helpers use.
 * Signals are then simulated by writing the plug variables, and their effects appear once
 * InputFixture_Settle() has run the queued handlers.
 */
#include "input_fixture.h"

#include "mc_fixture.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "INPUT/INPUT_ClassInputSetting.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "drxtest.h"
#include "drxtraces.h"

#include <QCoreApplication>
#include <QDir>

namespace
{
// Position reached in the error traces; it is kept between calls so that each message is handed
// out once.
int ErrorsSeen = 0;
}

void InputFixture_Start()
{
    DrxTest::StartTracesInPlace();
    McFixture_Catalogue();
    // Created once and then kept, so a repeated start reuses the same object.
    if (SynchroFinishedObj == nullptr)
        SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    VarExtCb_Services().PropagateNewMemSettingToInput = &CLASS_INPUT_SETTING::PropagateNewMemSettingToInput;
    // The notifications of the reset are settled before the synchronisation is declared finished,
    // so handlers do not take them for changes made after start-up.
    McFixture_Reset();
    InputFixture_Settle();
    InputFixture_SetSynchro(true);
    InputFixture_Settle();
}

void InputFixture_Settle()
{
    // Several rounds, because a handler may queue further events for others.
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void InputFixture_SetSynchro(bool Finished)
{
    SynchroFinishedObj->SetSyncroStatut(Finished);
}

void InputFixture_Signal(int Input, _FORMAT_PARAMETERS const &F)
{
    QStringList const &S = VAR_EVT_SRC_FACTORY;
    // The format's own type numbering differs from the catalogue's, hence the conversion here and
    // for the scan type.
    xSIG_FORMAT_KIND_Desc->LinearSetVarSigned(S, FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(F.FORMAT_TYPE),
                                              Input);
    xSIG_FREQ_FIELD_Desc->LinearSetVarUnsigned(S, F.VERTICAL_FREQ, Input);
    xSIG_FREQ_LINE_Desc->LinearSetVarUnsigned(S, F.HORIZONTAL_FREQ, Input);
    xSIG_HPOL_Desc->LinearSetBool(S, F.H_SYNC_POL != 0, Input);
    xSIG_VPOL_Desc->LinearSetBool(S, F.V_SYNC_POL != 0, Input);
    xSIG_VSYNC_SIZE_Desc->LinearSetVarSigned(S, F.V_SYNC, Input);
    xSIG_HSYNC_SIZE_Desc->LinearSetVarSigned(S, F.H_SYNC, Input);
    xSIG_SIGNAL_WIDTH_Desc->LinearSetVarSigned(S, F.TOTAL_PIXELS_PER_LINE, Input);
    xSIG_SIGNAL_HEIGHT_Desc->LinearSetVarSigned(S, F.TOTAL_LINES, Input);
    xSIG_FORMAT_WIDTH_Desc->LinearSetVarSigned(S, F.H_ACTIVE_PIXEL_PER_LINE, Input);
    xSIG_FORMAT_HEIGHT_Desc->LinearSetVarSigned(S, F.V_ACTIVE_LINES_ODD, Input);
    xSIG_SCANTYPE_Desc->LinearSetVarSigned(S, FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(F.SCAN_TYPE), Input);
    // The flags come last, so the whole format is in place when the signal is declared valid,
    // present and complete.
    xSIG_SCAN_VALID_Desc->LinearSetBool(S, true, Input);
    xSIG_SCAN_PRESENT_Desc->LinearSetBool(S, true, Input);
    xSIG_SCAN_COMPLETE_Desc->LinearSetBool(S, true, Input);
}

void InputFixture_NoSignal(int Input)
{
    // Only the flags are cleared; the plug keeps the timings of its last signal.
    for (CLASS_VARS_BOOL *Flag : {xSIG_SCAN_VALID_Desc, xSIG_SCAN_PRESENT_Desc, xSIG_SCAN_COMPLETE_Desc})
        Flag->LinearSetBool(VAR_EVT_SRC_FACTORY, false, Input);
}

CLASS_VARS *InputFixture_Var(QString const &Name)
{
    // The external list is searched first and wins if a name is in both; an unknown name gives a
    // null pointer, which the caller must check.
    for (QList<CLASS_VARS *> const *List : {&VAR_EXT_Desc_List, &VAR_INTERNAL_Desc_List})
        for (CLASS_VARS *Var : *List)
            if (Var->GetVarName() == Name)
                return Var;
    return nullptr;
}

int InputFixture_Int(CLASS_VARS *Var, int Linear)
{
    // A value that cannot be converted to an integer reads as 0.
    return Var->LinearGet(VAR_EVT_SRC_INTERNAL, Linear).toInt();
}

void InputFixture_Write(CLASS_VARS *Var, QVariant const &Value, int Linear)
{
    Var->LinearSet(VAR_EVT_SRC_FACTORY, Value, Linear);
}

QStringList InputFixture_TakeErrors()
{
    // Handlers still queued are run first, so the errors they write belong to this call and not
    // the next.
    QCoreApplication::sendPostedEvents();
    QStringList Messages;
    for (QString const &Message : DrxTest::FreshTraceMessages(true, ErrorsSeen))
        Messages << Message.trimmed();
    return Messages;
}
