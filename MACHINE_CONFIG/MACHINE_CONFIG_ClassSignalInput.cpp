/*
 * Simulates the input receivers by keeping one record per input and publishing it into the xSIG
 * status variables. A pass walks the inputs in ascending order: it picks the input's format,
 * copies it into the record when the plug is available, works out group sizes and positions, then
 * writes the record out. The order matters, because a follower takes its format from the previous
 * input and its position from the leader handled earlier in the same pass. Changed variables reach
 * the slots through queued connections, and frame-rate status is derived from the same records, so
 * it is refreshed after a pass when frame lock is on.
 */
#include "MACHINE_CONFIG_ClassSignalInput.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <tuple>

// The codes are not in the same order on both sides: 1 becomes 2 and 2 becomes 1, while 3 also
// becomes 2, so a status cannot be turned back into a single setting.
const QHash<int, int> EnumHdcpCompatibilityToHdcpStatus{{0, 0}, {1, 2}, {2, 1}, {3, 2}};

namespace
{
constexpr int STATUS_GROUPED = 3; // ENUM_INPUT_STATUS
constexpr int MODE_FRAMELOCK = 1; // ENUM_REF_MODE
constexpr int LED_GREEN = 2; // ENUM_LED_COLOR

int ReadSigned(CLASS_VARS_SIGNED<int> *Var, int Linear)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Linear);
}

// The three write helpers share one event source, so the status values they publish carry the same
// origin. The format name is the exception: UpdateSignalInputInfo writes it with
// VAR_EVT_SRC_INTERNAL.
void WriteSigned(CLASS_VARS_SIGNED<int> *Var, int Value, int Linear)
{
    Var->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, Value, Linear);
}

void WriteUnsigned(CLASS_VARS_UNSIGNED<unsigned int> *Var, unsigned int Value, int Linear)
{
    Var->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, Value, Linear);
}

void WriteBool(CLASS_VARS_BOOL *Var, bool Value, int Linear)
{
    Var->LinearSetBool(VAR_EVT_SRC_COM_INTERN, Value, Linear);
}

// Whether two format records describe the same timing under the same name.
bool SameFormat(_FORMAT_PARAMETERS const &A, _FORMAT_PARAMETERS const &B)
{
    // A field left out of this tuple would not count as a change, so a format differing only there
    // would not by itself mark the input's name for publishing again.
    auto Fields = [](_FORMAT_PARAMETERS const &F) {
        return std::make_tuple(F.PIXEL_CLK, F.VERTICAL_FREQ, F.HORIZONTAL_FREQ, F.TOTAL_PIXELS_PER_LINE, F.TOTAL_LINES,
                               F.V_SYNC, F.V_BACK_PORCH_ODD, F.V_ACTIVE_LINES_ODD, F.V_FRONT_PORCH_ODD,
                               F.V_BACK_PORCH_EVEN, F.V_ACTIVE_LINES_EVEN, F.V_FRONT_PORCH_EVEN, F.H_SYNC,
                               F.H_BACK_PORCH, F.H_ACTIVE_PIXEL_PER_LINE, F.H_FRONT_PORCH, F.FORMAT_TYPE, F.SCAN_TYPE,
                               F.V_SYNC_POL, F.H_SYNC_POL);
    };
    return Fields(A) == Fields(B) && A.NAME == B.NAME;
}

// Members of each ENUM_INPUT_GROUP mode, the leader included.
int GroupMembers(int Mode)
{
    // Indexed by mode, so mode 3 (2X2) gives 4 and mode 5 (1X3) gives 3. A mode outside 0 to 7
    // counts as a single input.
    static int const Members[] = {1, 2, 2, 4, 3, 3, 4, 4};
    return Mode >= 0 && Mode < 8 ? Members[Mode] : 1;
}

// Builds an input's first record from the default values of the status variables, so an input that
// never gets a signal publishes those defaults back unchanged. Linear is used directly as the
// variables' linear index.
T_SIGNAL_INPUT_INFO StartRecord(int Linear)
{
    auto Default = [Linear](CLASS_VARS *Var) { return Var->LinearGetDefaultValue(Linear); };
    T_SIGNAL_INPUT_INFO R;
    R.SignalWidth = Default(xSIG_SIGNAL_WIDTH_Desc).toInt();
    R.SignalHeight = Default(xSIG_SIGNAL_HEIGHT_Desc).toInt();
    R.FormatWidth = Default(xSIG_FORMAT_WIDTH_Desc).toInt();
    R.FormatHeight = Default(xSIG_FORMAT_HEIGHT_Desc).toInt();
    R.AspectWidth = Default(xSIG_ASPECT_WIDTH_Desc).toInt();
    R.AspectHeight = Default(xSIG_ASPECT_HEIGHT_Desc).toInt();
    R.ImageWidth = Default(xSIG_IMAGE_WIDTH_Desc).toInt();
    R.ImageHeight = Default(xSIG_IMAGE_HEIGHT_Desc).toInt();
    R.ImagePosH = Default(xSIG_IMAGE_PLUG_POS_H_Desc).toInt();
    R.ImagePosV = Default(xSIG_IMAGE_PLUG_POS_V_Desc).toInt();
    R.CurrentFormatName = Default(xSIG_CURRENT_FORMAT_NAME_Desc).toString();
    R.ScanValid = Default(xSIG_SCAN_VALID_Desc).toBool();
    R.ScanPresent = Default(xSIG_SCAN_PRESENT_Desc).toBool();
    R.ScanComplete = Default(xSIG_SCAN_COMPLETE_Desc).toBool();
    R.OutOfCapability = Default(xSIG_OUT_OF_CAPABILITY_Desc).toBool();
    R.ScanType = Default(xSIG_SCANTYPE_Desc).toInt();
    R.FormatKind = Default(xSIG_FORMAT_KIND_Desc).toInt();
    // The one field read from its current value instead of a default: it is a setting, and the
    // constructor's first pass publishes it before SLOT_UpdateSignalType has run.
    R.HdcpSetting = ReadSigned(xIN_PLUG_HDCP_ENABLE_Desc, Linear);
    R.FreqField = Default(xSIG_FREQ_FIELD_Desc).toUInt();
    R.FreqLine = Default(xSIG_FREQ_LINE_Desc).toUInt();
    R.HPol = Default(xSIG_HPOL_Desc).toBool();
    R.VPol = Default(xSIG_VPOL_Desc).toBool();
    R.VSyncSize = Default(xSIG_VSYNC_SIZE_Desc).toInt();
    R.HSyncSize = Default(xSIG_HSYNC_SIZE_Desc).toInt();
    R.HasAvi = Default(xSIG_HAS_AVI_Desc).toBool();
    R.ColorDepth = Default(xSIG_COLOR_DEPTH_Desc).toInt();
    R.ColorSpace = Default(xSIG_COLOR_SPACE_Desc).toInt();
    R.SdiStandard = Default(xSIG_SDI_STANDARD_Desc).toInt();
    R.SdiPassiveSplitterMode = Default(xSIG_SDI_PASSIVE_SPLITTER_MODE_Desc).toBool();
    R.DpLaneCount = Default(xSIG_DP_LANE_COUNT_Desc).toInt();
    R.DpLinkRate = Default(xSIG_DP_LINK_RATE_Desc).toInt();
    return R;
}
}

// Fills the four per-input lists to equal length before the first pass, which indexes all of them.
// The first pass and the frequency update run before the variables are connected, so their own
// writes do not call these slots back.
CLASS_SIGNAL_INPUT::CLASS_SIGNAL_INPUT(QObject *Parent) : QObject(Parent)
{
    Timer.setObjectName(QStringLiteral("TIMER_INPUT_PRECONFIG_MANAGER"));
    Timer.setInterval(250);
    Timer.setSingleShot(true);
    // The timer fires once, 250 ms after it is started at the end of the constructor, and needs a
    // running event loop to do so.
    connect(&Timer, &QTimer::timeout, this, &CLASS_SIGNAL_INPUT::SLOT_UpdateAllInputSignals, Qt::QueuedConnection);
    // Input n at position n; input plugs share the linear index of their input.
    for (int Input = DIM_INPUT_Desc->GetMinValue(); Input <= DIM_INPUT_Desc->GetMaxValue(); ++Input)
    {
        SignalRecords.append(StartRecord(Input));
        InputFormats.append(_FORMAT_PARAMETERS{});
        // Starts as true so that the first pass publishes a name even when it equals the empty
        // entry in PublishedNames.
        NameToPublish.append(true);
        PublishedNames.append(QString());
    }
    SLOT_UpdateAllInputSignals();
    UpdateFreqRef();
    // Three reactions cover the connected variables: a full pass, a reread of HDCP and signal type
    // followed by a full pass, or only the frame-rate status. Being queued, they run from the
    // event loop and not inside the write that triggered them.
    auto Pass = &CLASS_SIGNAL_INPUT::SLOT_UpdateAllInputSignals;
    auto SignalType = &CLASS_SIGNAL_INPUT::SLOT_UpdateSignalType;
    auto FreqRef = &CLASS_SIGNAL_INPUT::UpdateFreqRef;
    connect(xIN_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, Pass, Qt::QueuedConnection);
    connect(xIN_PLUG_HDCP_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, SignalType, Qt::QueuedConnection);
    connect(xIN_PLUG_SIG_TYPE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, SignalType, Qt::QueuedConnection);
    connect(xFRAMELOCK_REF_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, FreqRef, Qt::QueuedConnection);
    connect(xFRAMELOCK_FACTOR_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, FreqRef, Qt::QueuedConnection);
    connect(xINT_FRM_RATE_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, FreqRef, Qt::QueuedConnection);
    connect(xINT_FRM_RATE_MASTER_RATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, FreqRef, Qt::QueuedConnection);
    connect(xIN_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, Pass, Qt::QueuedConnection);
    connect(xIN_CONFIG_STATUS_GLOBAL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, Pass, Qt::QueuedConnection);
    // One more pass settles the group sizes of the first one.
    if (!Timer.isActive())
        Timer.start();
}

// Recomputes and publishes all inputs. It can be repeated at will: with unchanged settings it
// settles on the same values, and it leaves format names alone.
void CLASS_SIGNAL_INPUT::SLOT_UpdateAllInputSignals()
{
    // Bit 0 stands for the genlock input and bit n + 1 for input n, so input 3 sets bit 4. The
    // enumeration must therefore have at least one entry more than the highest input number, since
    // setBit needs an index inside the array.
    QBitArray References = ENUM_FRAMELOCK_REF_Desc->GetAllFalseBitArray();
    References.setBit(0, xGENLCK_IN_AVAILABLE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0));
    int const First = DIM_INPUT_Desc->GetMinValue();
    for (int Input = First; Input <= DIM_INPUT_Desc->GetMaxValue(); ++Input)
    {
        _FORMAT_PARAMETERS Format;
        // A grouped follower receives the format of the input before it; input 0 has none before it.
        if (ReadSigned(xIN_CONFIG_STATUS_GLOBAL_Desc, Input) == STATUS_GROUPED && Input > First)
            Format = InputFormats.at(Input - 1);
        else
        {
            T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
            Format = FormatHlp_GetOutputFormatParameter(ReadSigned(xIN_CONFIG_HELPER_FORMAT_Desc, Input),
                                                        ReadSigned(xIN_CONFIG_HELPER_RATE_Desc, Input), true, &Source,
                                                        false);
        }
        // Compare before the next statement overwrites the stored format, otherwise a change could
        // not be seen.
        if (FirstPass || !SameFormat(Format, InputFormats.at(Input)))
            NameToPublish[Input] = true;
        // Stored before SignalInfo, which reads it from here, and before the next input is
        // visited, which may copy it as a follower. Chains work the same way: inputs 1 and 2 both
        // grouped behind input 0 end up with the format of input 0.
        InputFormats[Input] = Format;
        // Without an available plug the record keeps what it held, and the input is not offered as
        // a frame-lock reference. Its group size and status are still published below.
        if (xIN_PLUG_AVAILABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, Input))
        {
            SignalInfo(Input);
            References.setBit(Input + 1);
        }
        // Must follow SignalInfo, which sets the image size back to the input's own format and
        // would otherwise wipe out a leader's group size. Publishing comes last so that it sees
        // both results.
        ModeGroupUpdateSize(Input);
        UpdateSignalInputInfo(Input);
    }
    FirstPass = false;
    // Written once with the complete set, so listeners do not see a list that is only partly
    // filled.
    xFRAMELOCK_REF_AVAILABLE_Desc->LinearSetBoolArray(VAR_EVT_SRC_COM_INTERN, References, 0);
    // The reference may be one of the inputs just refreshed, so its frequencies are taken over
    // again. The internal rate does not depend on the records and needs no update here.
    if (xINT_FRM_RATE_MODE_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0) == MODE_FRAMELOCK)
        UpdateFreqRef();
}

// Copies the stored format of an input into its record as a complete, valid scan. HDCP, colour,
// SDI, DisplayPort and position fields are left untouched, because they come from other methods or
// from the defaults.
void CLASS_SIGNAL_INPUT::SignalInfo(int Input)
{
    _FORMAT_PARAMETERS const &F = InputFormats.at(Input);
    T_SIGNAL_INPUT_INFO &R = SignalRecords[Input];
    R.ScanValid = true;
    R.ScanPresent = true;
    R.ScanComplete = true;
    R.ScanType = FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType(F.SCAN_TYPE);
    // The signal size counts blanking, the format size only the active picture: a timing with 2200
    // by 1125 totals and 1920 by 1080 active gives a signal of 2200x1125 and a format of
    // 1920x1080.
    R.SignalWidth = F.TOTAL_PIXELS_PER_LINE;
    R.SignalHeight = F.TOTAL_LINES;
    R.FormatWidth = F.H_ACTIVE_PIXEL_PER_LINE;
    R.FormatHeight = F.V_ACTIVE_LINES_ODD;
    R.AspectWidth = F.H_ACTIVE_PIXEL_PER_LINE;
    R.AspectHeight = F.V_ACTIVE_LINES_ODD;
    // Correct as it stands for a follower or a single input; ModeGroupUpdateSize replaces it for
    // the leader of a group.
    R.ImageWidth = F.H_ACTIVE_PIXEL_PER_LINE;
    R.ImageHeight = F.V_ACTIVE_LINES_ODD;
    R.CurrentFormatName = F.NAME;
    R.FormatKind = FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind(F.FORMAT_TYPE);
    R.FreqField = F.VERTICAL_FREQ;
    R.FreqLine = F.HORIZONTAL_FREQ;
    R.HPol = F.H_SYNC_POL != 0;
    R.VPol = F.V_SYNC_POL != 0;
    R.VSyncSize = F.V_SYNC;
    R.HSyncSize = F.H_SYNC;
}

// The leader of a group reports the size of the whole group, every member its
// position in it. Sizes are taken from the records' format sizes, so that a
// leader whose plug reports nothing does not grow from pass to pass, and only
// members up to the last input take part.
void CLASS_SIGNAL_INPUT::ModeGroupUpdateSize(int Input)
{
    // Followers are skipped because their leader has a lower index and has already placed them in
    // this pass. Going on would treat the follower as a leader and move it back to position 0, 0.
    if (ReadSigned(xIN_CONFIG_STATUS_GLOBAL_Desc, Input) == STATUS_GROUPED)
        return;
    int const Mode = ReadSigned(xIN_CONFIG_GROUP_Desc, Input);
    // Cuts the group at the last record: a 2X2 mode on the second to last input gives min(4, 2) =
    // 2 members. The sizes of the absent members stay 0 and add nothing to the sums.
    int const Members = qMin(GroupMembers(Mode), SignalRecords.size() - Input);
    int W[4] = {0, 0, 0, 0};
    int H[4] = {0, 0, 0, 0};
    for (int Member = 0; Member < Members; ++Member)
    {
        // Followers are visited after their leader, so these are their sizes from the previous
        // pass. A follower whose format has just changed is summed correctly only by the next
        // pass, hence the timer started in the constructor.
        W[Member] = SignalRecords.at(Input + Member).FormatWidth;
        H[Member] = SignalRecords.at(Input + Member).FormatHeight;
    }
    // Ignores members beyond the cut, so the cases below can place a full group without checking
    // the range themselves.
    auto Place = [this, Input, Members](int Member, int X, int Y) {
        if (Member < Members)
        {
            SignalRecords[Input + Member].ImagePosH = X;
            SignalRecords[Input + Member].ImagePosV = Y;
        }
    };
    T_SIGNAL_INPUT_INFO &Leader = SignalRecords[Input];
    // Start from the leader's own size, so each case only changes the direction in which the group
    // grows. The origin is also reset, which clears the position left on an input that used to be
    // a follower.
    Leader.ImageWidth = W[0];
    Leader.ImageHeight = H[0];
    Place(0, 0, 0);
    switch (Mode)
    {
    case 1: // 2X1
        // Two inputs of 1920x1080 side by side give the leader an image of 3840x1080 and put
        // member 1 at 1920, 0.
        Leader.ImageWidth = W[0] + W[1];
        Place(1, W[1], 0);
        break;
    case 2: // 1X2
        Leader.ImageHeight = H[0] + H[1];
        Place(1, 0, H[1]);
        break;
    case 3: // 2X2, column by column
        // Member 1 lies below the leader, member 2 to its right and member 3 diagonally opposite.
        // With four 1920x1080 inputs the image is 3840x2160 and the positions are 0,0, then
        // 0,1080, then 1920,0, then 1920,1080.
        Leader.ImageWidth = W[0] + W[1];
        Leader.ImageHeight = H[0] + H[1];
        Place(1, 0, H[1]);
        Place(2, W[2], 0);
        Place(3, W[3], H[3]);
        break;
    case 4: // 3X1
        Leader.ImageWidth = W[0] + W[1] + W[2];
        Place(1, W[1], 0);
        Place(2, 2 * W[2], 0);
        break;
    case 5: // 1X3
        Leader.ImageHeight = H[0] + H[1] + H[2];
        Place(1, 0, H[1]);
        Place(2, 0, H[1] + H[2]);
        break;
    case 6: // 4X1
        Leader.ImageWidth = W[0] + W[1] + W[2] + W[3];
        Place(1, W[1], 0);
        Place(2, W[1] + W[2], 0);
        Place(3, W[1] + W[2] + W[3], 0);
        break;
    case 7: // 1X4
        Leader.ImageHeight = H[0] + H[1] + H[2] + H[3];
        Place(1, 0, H[1]);
        Place(2, 0, H[1] + H[2]);
        Place(3, 0, H[1] + H[2] + H[3]);
        break;
    default: // 1X1
        break;
    }
}

// Writes the record of one input to its status variables. It calculates nothing about the group,
// so the record has to be finished before the call.
void CLASS_SIGNAL_INPUT::UpdateSignalInputInfo(int Input)
{
    T_SIGNAL_INPUT_INFO const &R = SignalRecords.at(Input);
    int const N = Input; // [input, 0] of IDX_INPUT_PLUG
    WriteSigned(xSIG_FORMAT_KIND_Desc, R.FormatKind, N);
    // The record holds the setting and is translated only here; setting 2, for example, is
    // published as status 1.
    WriteSigned(xSIG_HDCP_Desc, EnumHdcpCompatibilityToHdcpStatus.value(R.HdcpSetting, 0), N);
    WriteUnsigned(xSIG_FREQ_FIELD_Desc, R.FreqField, N);
    WriteUnsigned(xSIG_FREQ_LINE_Desc, R.FreqLine, N);
    WriteBool(xSIG_HPOL_Desc, R.HPol, N);
    WriteBool(xSIG_VPOL_Desc, R.VPol, N);
    WriteSigned(xSIG_VSYNC_SIZE_Desc, R.VSyncSize, N);
    WriteSigned(xSIG_HSYNC_SIZE_Desc, R.HSyncSize, N);
    WriteBool(xSIG_HAS_AVI_Desc, R.HasAvi, N);
    WriteSigned(xSIG_COLOR_DEPTH_Desc, R.ColorDepth, N);
    WriteSigned(xSIG_COLOR_SPACE_Desc, R.ColorSpace, N);
    WriteSigned(xSIG_SDI_STANDARD_Desc, R.SdiStandard, N);
    WriteBool(xSIG_SDI_PASSIVE_SPLITTER_MODE_Desc, R.SdiPassiveSplitterMode, N);
    WriteSigned(xSIG_DP_LANE_COUNT_Desc, R.DpLaneCount, N);
    WriteSigned(xSIG_DP_LINK_RATE_Desc, R.DpLinkRate, N);
    WriteSigned(xSIG_SIGNAL_WIDTH_Desc, R.SignalWidth, N);
    WriteSigned(xSIG_SIGNAL_HEIGHT_Desc, R.SignalHeight, N);
    WriteSigned(xSIG_FORMAT_WIDTH_Desc, R.FormatWidth, N);
    WriteSigned(xSIG_FORMAT_HEIGHT_Desc, R.FormatHeight, N);
    // The second test catches a record name that differs from the last published one although no
    // format change was flagged. Both markers are updated right after the write, so the next
    // unchanged pass skips it.
    if (NameToPublish.at(N) || R.CurrentFormatName != PublishedNames.at(N))
    {
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearSetString(VAR_EVT_SRC_INTERNAL, R.CurrentFormatName, N);
        PublishedNames[N] = R.CurrentFormatName;
        NameToPublish[N] = false;
    }
    WriteBool(xSIG_SCAN_VALID_Desc, R.ScanValid, N);
    WriteBool(xSIG_SCAN_PRESENT_Desc, R.ScanPresent, N);
    WriteBool(xSIG_SCAN_COMPLETE_Desc, R.ScanComplete, N);
    WriteSigned(xSIG_SCANTYPE_Desc, R.ScanType, N);
    WriteSigned(xSIG_ASPECT_WIDTH_Desc, R.AspectWidth, N);
    WriteSigned(xSIG_ASPECT_HEIGHT_Desc, R.AspectHeight, N);
    WriteSigned(xSIG_IMAGE_WIDTH_Desc, R.ImageWidth, N);
    WriteSigned(xSIG_IMAGE_HEIGHT_Desc, R.ImageHeight, N);
    WriteBool(xSIG_OUT_OF_CAPABILITY_Desc, R.OutOfCapability, N);
    // Does not depend on the record: an input without an available plug gets the same colour.
    WriteSigned(xIN_PLUG_LED_COLOR_STATUS_Desc, LED_GREEN, N);
    WriteSigned(xSIG_IMAGE_PLUG_POS_H_Desc, R.ImagePosH, N);
    WriteSigned(xSIG_IMAGE_PLUG_POS_V_Desc, R.ImagePosV, N);
    // The plug size is this input's own share, whereas the image size above may be that of the
    // group: the leader of two 1920-wide inputs in 2X1 reports 3840 there and 1920 here.
    WriteSigned(xSIG_IMAGE_PLUG_WIDTH_Desc, R.FormatWidth, N);
    WriteSigned(xSIG_IMAGE_PLUG_HEIGHT_Desc, R.FormatHeight, N);
}

// Rereads HDCP setting and signal type for all inputs, whichever of the two changed, and ends with
// a full pass because the new values only sit in the records until then. Until this first runs,
// the colour space keeps its default.
void CLASS_SIGNAL_INPUT::SLOT_UpdateSignalType()
{
    for (int Input = 0; Input < SignalRecords.size(); ++Input)
    {
        T_SIGNAL_INPUT_INFO &R = SignalRecords[Input];
        R.HdcpSetting = ReadSigned(xIN_PLUG_HDCP_ENABLE_Desc, Input);
        switch (ReadSigned(xIN_PLUG_SIG_TYPE_Desc, Input))
        {
        case 2: // DIG_RGB_0_255
            R.ColorSpace = 1; // RGB_FULL_SCALE
            break;
        case 3: // DIG_RGB_16_235
            R.ColorSpace = 0; // RGB_LIMITED_SCALE
            break;
        default: // AUTO, DIG_YUV_16_235
            R.ColorSpace = 28; // YUV_ITU2020_444
            break;
        }
    }
    SLOT_UpdateAllInputSignals();
}

// Chooses the source of the frame-rate status: mode 0 uses the internal rate, and every other mode
// goes through the frame-lock path, which writes the status mode itself.
void CLASS_SIGNAL_INPUT::UpdateFreqRef()
{
    if (xINT_FRM_RATE_MODE_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0) != 0)
    {
        UpdateFrameLock();
        return;
    }
    SLOT_RateInternalChanged();
    WriteSigned(xINT_FRM_RATE_STATUS_MODE_Desc, 0, 0); // MASTER
}

unsigned int CLASS_SIGNAL_INPUT::MasterRateToMilliHertz(int RateName)
{
    // The position is the rate name and the value is in mHz: name 3 gives 29970, that is 29.97 Hz.
    // Names below 0 or above 16 fall back to 60000, so entries must keep the order of the
    // enumeration.
    static unsigned int const Rates[] = {23970, 24000, 25000, 29970, 30000,  47950,  48000,  50000, 59940,
                                         60000, 72000, 95900, 96000, 100000, 119880, 120000, 144000};
    return RateName >= 0 && RateName < int(sizeof(Rates) / sizeof(Rates[0])) ? Rates[RateName] : 60000;
}

void CLASS_SIGNAL_INPUT::SLOT_RateInternalChanged()
{
    WriteUnsigned(xINT_FRM_RATE_STATUS_RATE_Desc, MasterRateToMilliHertz(ReadSigned(xINT_FRM_RATE_MASTER_RATE_Desc, 0)),
                  0);
}

// Takes the frequencies of the selected reference, applies the factor, judges the result and
// publishes it. A reference that is neither a known input nor genlock leaves both frequencies at 0
// and ends as NO_SIGNAL.
void CLASS_SIGNAL_INPUT::UpdateFrameLock()
{
    int const Reference = xFRAMELOCK_REF_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0);
    unsigned int V = 0;
    unsigned int L = 0;
    bool Valid = false;
    int const Input = TranslateEnumFramelockRefIntoInputEnum(Reference);
    if (Input >= 0 && Input < SignalRecords.size())
    {
        T_SIGNAL_INPUT_INFO const &R = SignalRecords.at(Input);
        V = R.FreqField;
        L = R.FreqLine;
        Valid = R.ScanValid;
    }
    else if (Reference == 0) // IN_GENLOCK
    {
        Valid = xGENLCK_IN_AVAILABLE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0);
        WriteBool(xGENLCK_IN_IS_VALID_Desc, Valid, 0);
        // Genlock has no record to read, so fixed figures are used: 60000 mHz for the field rate
        // and 67500 Hz for the line rate.
        V = 60000;
        L = 67500;
    }
    // The factor changes only this copy, while the published vertical reference frequency stays
    // unscaled. Integer division applies when halving: 59940 becomes 29970.
    unsigned int Rate = V;
    switch (ReadSigned(xFRAMELOCK_FACTOR_Desc, 0))
    {
    case 2: // X2
        Rate = 2 * V;
        break;
    case 0: // X1_2
        Rate = V / 2;
        break;
    default:
        break;
    }
    WriteUnsigned(xFRAMELOCK_FREQ_H_Desc, L, 0);
    WriteUnsigned(xFRAMELOCK_FREQ_V_Desc, V, 0);
    // The limits apply to the rate after the factor, and both 20000 and 61000 are still accepted.
    // A 60000 reference doubled gives 120000 and is too high; 23970 halved gives 11985 and is too
    // low; 30000 doubled gives 60000 and is accepted.
    int Validity = 0; // NO_SIGNAL
    if (Valid)
        Validity = Rate > 61000 ? 2 /* FREQ_TOO_HIGH */ : Rate < 20000 ? 3 /* FREQ_TOO_LOW */ : 1 /* OK */;
    WriteSigned(xFRAMELOCK_VALIDITY_Desc, Validity, 0);
    WriteSigned(xINT_FRM_RATE_STATUS_MODE_Desc, MODE_FRAMELOCK, 0);
    // With a missing or unusable reference the last published rate and line frequency stay in
    // place, and only the validity tells that they are not being followed.
    if (Validity == 1)
    {
        WriteUnsigned(xINT_FRM_RATE_STATUS_RATE_Desc, Rate, 0);
        WriteUnsigned(xINT_FRM_RATE_STATUS_H_FREQ_Desc, L, 0);
    }
}

#include "moc_MACHINE_CONFIG_ClassSignalInput.cpp"
