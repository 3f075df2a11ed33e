/*
 * Turns the measured timing of an input plug into a format value and a readable name, and writes
 * both to the signal variables. RequestGuessingName gathers the measurements, Guess runs them
 * through a chain of table and formula searches, and SetInputFormatVar publishes the winner. The
 * searches share one T_SEARCH record: they filter by their own criteria and offer what is left,
 * and the record keeps the candidate whose vertical rate lies closest to the signal's. A tie
 * leaves the earlier candidate in place, so the order of the searches in Guess is part of the
 * result.
 */
#include "INPUT_ClassInputName.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "INPUT/INPUT_FormatTables.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
constexpr int IFORMAT_NONE = 0;
constexpr int IFORMAT_UNKNOWN = 2;
constexpr int IFORMAT_CPU_CVT = 77;
constexpr int IFORMAT_CUSTOM = 85;
constexpr int KIND_COMPUTER = 4; // ENUM_FORMAT_KIND
constexpr int CUSTOM_SLOTS = 16; // ENUM_OUTPUT_CUSTOM_FORMAT_SLOT 0 to 15
// A custom format found keeps its place against standard rows up to this much closer (mHz).
constexpr quint32 CUSTOM_ADVANTAGE = 100;

// The search state: the closest candidate so far.
struct T_SEARCH
{
    // Has no default, so it must be set before the first Offer; Guess does this right after
    // creating the record.
    quint32 Signal;
    quint32 Best = 0xFFFFFFFFu;
    bool Found = false;
    CLASS_INPUT_NAME::T_IN_FORMAT_DETECTED_INFO Result;

    // A candidate at Rate becomes the result only when strictly closer.
    bool Offer(quint32 Rate, int Value, QString const &Name)
    {
        // The smaller rate is subtracted from the larger because both are unsigned. For a signal
        // at 59940 mHz a row at 60000 is 60 away; a later row at 59940 is 0 away and replaces it.
        quint32 const Distance = Signal > Rate ? Signal - Rate : Rate - Signal;
        // An equal distance is refused too, so of two equally close candidates the one offered
        // first stays.
        if (Distance >= Best)
            return false;
        Best = Distance;
        Found = true;
        Result.iformatName = Value;
        Result.name = Name;
        return true;
    }
};

// Rate within Window mHz of the signal's, bounds computed on 32 bits (a
// signal rate below the window matches nothing).
bool InWindow(quint32 Signal, quint32 Rate, quint32 Window)
{
    // For a signal at 500 and a window of 1000 this wraps to 4294966796, far above a real rate,
    // and the test below fails.
    quint32 const Low = Signal - Window;
    quint32 const High = Signal + Window;
    return Low <= Rate && Rate <= High;
}

bool Interlaced(CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    return Info.scanType != 0;
}

bool SameInterlace(_FORMAT_PARAMETERS const &Row, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    // Compared as two booleans, so a row and a signal with different interlaced scan types still
    // agree.
    return FormatIsInterlaced(Row.SCAN_TYPE) == Interlaced(Info);
}

// Active lines, polarities and total lines equal.
bool SameFrame(_FORMAT_PARAMETERS const &Row, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    // The row holds polarities as numbers and the signal as booleans, hence the comparison with 0
    // first. Line counts must be equal, with no tolerance.
    return Row.V_ACTIVE_LINES_ODD == Info.activeLines && (Row.V_SYNC_POL != 0) == Info.vSyncPol &&
           (Row.H_SYNC_POL != 0) == Info.hSyncPol && Row.TOTAL_LINES == Info.totalLines;
}

// The timing computed by CVT or GTF fits when its total lines, active pixels
// and vertical sync equal the signal's.
bool ComputedFits(_FORMAT_PARAMETERS const &Computed, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    return Computed.TOTAL_LINES == Info.totalLines && Computed.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine &&
           Computed.V_SYNC == Info.vSync;
}

// Offers the valid slots that match the signal in width, frame and rate, then lowers Best in
// favour of the one taken. Unlike the table searches, it does not compare the scan type.
void SearchCustom(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    bool Taken = false;
    for (int Slot = 0; Slot < CUSTOM_SLOTS; ++Slot)
    {
        bool Valid = false;
        _FORMAT_PARAMETERS const Format = FormatHlp_GetCustomFormatParameters(Slot, &Valid);
        if (Valid && Format.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine && SameFrame(Format, Info) &&
            InWindow(Info.verticalFreq, Format.VERTICAL_FREQ, 1000))
            Taken = S.Offer(Format.VERTICAL_FREQ, IFORMAT_CUSTOM, Format.NAME) || Taken;
    }
    // Done after the loop so that the slots compete with each other on their real distances. A
    // slot 250 mHz away leaves Best at 150, and a standard row must then be less than 150 away to
    // win. A slot within 100 leaves Best at 0, which nothing can beat because Offer wants a
    // strictly smaller distance.
    if (Taken)
        S.Best = S.Best > CUSTOM_ADVANTAGE ? S.Best - CUSTOM_ADVANTAGE : 0;
}

void SearchSmpte(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    // An interlaced row of 540 active lines accepts signals of 538 to 542 lines. Polarities and
    // total lines are not compared in this search.
    int const LineTolerance = Interlaced(Info) ? 2 : 1;
    for (int Row = 0; Row < INPUT_SMPTE_ROWS; ++Row)
    {
        // Row serves both as the list value and as the index into the name table, so the two must
        // keep the same order and both must cover the row count. The same holds for the DMT,
        // common and CEA searches.
        _FORMAT_PARAMETERS const &F = *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(Row));
        if (SameInterlace(F, Info) && F.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine &&
            qAbs(int(F.V_ACTIVE_LINES_ODD) - Info.activeLines) <= LineTolerance &&
            InWindow(Info.verticalFreq, F.VERTICAL_FREQ, 1000))
            S.Offer(F.VERTICAL_FREQ, T_SMPTE_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[Row], FormatHlp_CreateBasename(F, false));
    }
}

void SearchDmt(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    for (int Row = 0; Row < INPUT_DMT_ROWS; ++Row)
    {
        _FORMAT_PARAMETERS const &F = *DMTGetFormatParameters(_DMT_FORMAT_LIST(Row));
        // The bounds are inclusive: with this window a row at 60000 mHz accepts signals from 58000
        // to 62000.
        if (SameInterlace(F, Info) && F.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine && SameFrame(F, Info) &&
            InWindow(Info.verticalFreq, F.VERTICAL_FREQ, 2000))
            S.Offer(F.VERTICAL_FREQ, T_DMT_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[Row], FormatHlp_CreateBasename(F, false));
    }
}

void SearchCommon(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    for (int Row = 0; Row < INPUT_COMMON_ROWS; ++Row)
    {
        _FORMAT_PARAMETERS const &F = *CommonGetFormatParameters(_COM_FRMT_LIST(Row));
        // This table is searched for computer signals and others alike, so the format type has to
        // match as well.
        if (SameInterlace(F, Info) && F.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine &&
            int(F.FORMAT_TYPE) == Info.formatType && SameFrame(F, Info) &&
            InWindow(Info.verticalFreq, F.VERTICAL_FREQ, 2000))
            S.Offer(F.VERTICAL_FREQ, T_COM_FRMT_LIST_TO_ENUM_IFORMAT_NAME[Row], FormatHlp_CreateBasename(F, false));
    }
}

void SearchCea(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    for (int Row = 0; Row < INPUT_CEA_ROWS; ++Row)
    {
        if (!FormatSearchListForCEA[Row])
            continue;
        _FORMAT_PARAMETERS const &F = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(Row));
        // A coefficient of 0 counts as 1, which keeps the division below defined. With a
        // coefficient of 2, a row of 1440 pixels matches a signal measured at 1440 or at 720.
        int const Repeat = F.PIXEL_REPEAT_COEFF > 0 ? F.PIXEL_REPEAT_COEFF : 1;
        bool const Pixels = F.H_ACTIVE_PIXEL_PER_LINE == Info.activePixelsPerLine ||
                            F.H_ACTIVE_PIXEL_PER_LINE / Repeat == Info.activePixelsPerLine;
        if (SameInterlace(F, Info) && int(F.FORMAT_TYPE) == Info.formatType && Pixels && SameFrame(F, Info) &&
            InWindow(Info.verticalFreq, F.VERTICAL_FREQ, 1000))
            S.Offer(F.VERTICAL_FREQ, T_CEA861_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[Row],
                    FormatHlp_CreateBasename(F, false));
    }
}

// Computes the timing CVT gives for the signal's size and rate and compares it with the
// measurement. Candidate decides whether the attempt is made and which reduced blanking the
// computation uses.
void SearchCvt(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info, _FORMAT_PARAMETERS const &Candidate)
{
    if (!CVTFormatIsCompatible(&Candidate))
        return;
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = quint16(Info.activePixelsPerLine);
    Config.V_ACTIVE = quint16(Info.activeLines);
    Config.RATE = Info.verticalFreq;
    Config.MARGIN = 0;
    Config.REDUCED_BLK = CVTFormatReducedType(&Candidate);
    Config.INTERLACED = Interlaced(Info) ? 1 : 0;
    Config.EXACT_RATE = 1;
    Config.RB_H_BLANK = 80;
    _FORMAT_PARAMETERS Computed;
    CVTGetFormatParameters(&Config, &Computed);
    // No rate window is applied, as the timing was computed from the signal's own rate. The offer
    // still competes on distance, so a closer table row keeps its place.
    if (ComputedFits(Computed, Info))
        S.Offer(Computed.VERTICAL_FREQ, IFORMAT_CPU_CVT, FormatHlp_CreateBasename(Computed, true));
}

// Works as SearchCvt does, with the GTF formula. Since it runs later, a GTF timing at the same
// distance as an accepted CVT timing does not replace it.
void SearchGtf(T_SEARCH &S, CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info, _FORMAT_PARAMETERS const &Candidate)
{
    if (!GTFFormatIsCompatible(Candidate))
        return;
    T_GTF_CONFIG_DATA Config;
    Config.H_ACTIVE = quint16(Info.activePixelsPerLine);
    Config.V_ACTIVE = quint16(Info.activeLines);
    Config.RATE = Info.verticalFreq; // the whole rate: the field holds 32 bits
    Config.MARGIN = 0;
    Config.INTERLACED = Interlaced(Info) ? 1 : 0;
    _FORMAT_PARAMETERS Computed;
    GTFGetFormatParameters(Config, Computed);
    if (!ComputedFits(Computed, Info))
        return;
    int const Ratio = int(Computed.ASPECT_RATIO);
    // Only ratios 0 to 8 index the table. Another ratio gives IFORMAT_UNKNOWN, which is still
    // offered and, if closest, becomes the result under a name built from the measured record.
    int const Value = Ratio >= 0 && Ratio < 9 ? T_GTF_ASPECT_RATIO_TO_ENUM_IFORMAT_NAME[Ratio] : IFORMAT_UNKNOWN;
    S.Offer(Computed.VERTICAL_FREQ, Value,
            FormatHlp_CreateBasename(Value == IFORMAT_UNKNOWN ? Candidate : Computed, true));
}

// The record that CVT and GTF test, and that names an unknown signal.
_FORMAT_PARAMETERS CandidateOf(CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const &Info)
{
    // Total lines and total pixels are not copied; code that compares them reads them from Info.
    _FORMAT_PARAMETERS C;
    C.V_SYNC_POL = Info.vSyncPol ? 1 : 0;
    C.H_SYNC_POL = Info.hSyncPol ? 1 : 0;
    C.SCAN_TYPE = _FORMAT_SCAN_TYPE(Info.scanType);
    C.V_SYNC = quint8(Info.vSync);
    C.H_SYNC = quint16(Info.hSync);
    C.H_ACTIVE_PIXEL_PER_LINE = quint16(Info.activePixelsPerLine);
    C.V_ACTIVE_LINES_ODD = quint16(Info.activeLines);
    C.VERTICAL_FREQ = Info.verticalFreq;
    C.HORIZONTAL_FREQ = Info.horizontalFreq;
    return C;
}

bool CompleteSignal(int Index)
{
    return xSIG_SCAN_COMPLETE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, Index) &&
           xSIG_SCAN_PRESENT_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, Index) &&
           xSIG_SCAN_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, Index);
}
}

CLASS_INPUT_NAME::CLASS_INPUT_NAME(QObject *Parent) : QObject(Parent) {}

void CLASS_INPUT_NAME::RequestGuessingName(int inputPlugIndex)
{
    if (!CompleteSignal(inputPlugIndex))
    {
        SetNoSignalInputFormatVar(inputPlugIndex);
        return;
    }
    auto Signed = [inputPlugIndex](CLASS_VARS_SIGNED<int> *Var) {
        return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, inputPlugIndex);
    };
    auto Bool = [inputPlugIndex](CLASS_VARS_BOOL *Var) {
        return Var->LinearGetBool(VAR_EVT_SRC_INTERNAL, inputPlugIndex);
    };
    T_INPUT_SIGNAL_INFO Info;
    Info.verticalFreq = xSIG_FREQ_FIELD_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, inputPlugIndex);
    Info.horizontalFreq = xSIG_FREQ_LINE_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, inputPlugIndex);
    Info.totalPixelsPerLine = Signed(xSIG_SIGNAL_WIDTH_Desc);
    Info.totalLines = Signed(xSIG_SIGNAL_HEIGHT_Desc);
    Info.vSync = Signed(xSIG_VSYNC_SIZE_Desc);
    Info.activeLines = Signed(xSIG_FORMAT_HEIGHT_Desc);
    Info.hSync = Signed(xSIG_HSYNC_SIZE_Desc);
    Info.activePixelsPerLine = Signed(xSIG_FORMAT_WIDTH_Desc);
    Info.scanType = Signed(xSIG_SCANTYPE_Desc);
    Info.formatType = Signed(xSIG_FORMAT_KIND_Desc);
    Info.vSyncPol = Bool(xSIG_VPOL_Desc);
    Info.hSyncPol = Bool(xSIG_HPOL_Desc);
    Info.pixelRepeatCoeff = Signed(xSIG_REPEAT_COEFF_Desc);
    Info.vic = 0;
    // A zero in one of these eight measurements makes the timing unusable. Scan type, format type,
    // polarities and repeat coefficient are left out because 0 or false does not rule out a signal
    // there: scan type 0 simply means not interlaced.
    if (Info.verticalFreq == 0 || Info.horizontalFreq == 0 || Info.totalPixelsPerLine == 0 || Info.totalLines == 0 ||
        Info.vSync == 0 || Info.activeLines == 0 || Info.hSync == 0 || Info.activePixelsPerLine == 0)
    {
        QString const Fields =
            QStringLiteral("\n Vertical freq : ") + QString::number(Info.verticalFreq) +
            "\n Horizontal freq : " + QString::number(Info.horizontalFreq) +
            "\n Total pixel per line : " + QString::number(Info.totalPixelsPerLine) +
            "\n Total number of line : " + QString::number(Info.totalLines) +
            "\n VSync : " + QString::number(Info.vSync) + "\n Active ligne : " + QString::number(Info.activeLines) +
            "\n HSync : " + QString::number(Info.hSync) +
            "\n Active pixel per line : " + QString::number(Info.activePixelsPerLine) +
            "\n Scantype : " + QString::number(Info.scanType) + "\n Format type : " + QString::number(Info.formatType) +
            "\n VSyncPol : " + QString::number(Info.vSyncPol ? 1 : 0) +
            "\n HSyncPol : " + QString::number(Info.hSyncPol ? 1 : 0) +
            "\n PixelRepeatCoeff : " + QString::number(Info.pixelRepeatCoeff);
        QvTracesLevelError(QStringLiteral("INPUT/INPUT_ClassInputName RequestGuessingName() Line ") +
                               QString::number(__LINE__) + " Micro asked for format name for input " +
                               QString::number(inputPlugIndex) + ", but format is not valid : " + Fields,
                           0);
        // Ends as no signal, not as an unknown format, so the value and name of an earlier signal
        // do not linger.
        SetNoSignalInputFormatVar(inputPlugIndex);
        return;
    }
    GuessFormat(Info, inputPlugIndex);
}

void CLASS_INPUT_NAME::SetNoSignalInputFormatVar(int inputPlugIndex)
{
    xSIG_CURRENT_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, IFORMAT_NONE, inputPlugIndex);
    xSIG_CURRENT_FORMAT_NAME_Desc->LinearResetIndex(VAR_EVT_SRC_INTERNAL, inputPlugIndex);
}

void CLASS_INPUT_NAME::GuessFormat(T_INPUT_SIGNAL_INFO &info, int inputPlugIndex)
{
    SetInputFormatVar(Guess(info), inputPlugIndex);
}

CLASS_INPUT_NAME::T_IN_FORMAT_DETECTED_INFO CLASS_INPUT_NAME::Guess(T_INPUT_SIGNAL_INFO const &info)
{
    T_SEARCH S;
    S.Signal = info.verticalFreq;
    _FORMAT_PARAMETERS const Candidate = CandidateOf(info);
    if (info.formatType == KIND_COMPUTER)
    {
        // The custom search runs first because its advantage acts on what follows: DMT, common,
        // CEA, CVT and GTF candidates all have to beat the lowered Best.
        SearchCustom(S, info);
        SearchDmt(S, info);
    }
    else
        SearchSmpte(S, info);
    // These two run for every kind of signal and compare the format type themselves. On a tie with
    // an SMPTE or DMT row, that earlier row stays.
    SearchCommon(S, info);
    SearchCea(S, info);
    // The formulas come last, so a table row at the same distance is preferred to a computed
    // timing.
    if (info.formatType == KIND_COMPUTER)
    {
        SearchCvt(S, info, Candidate);
        SearchGtf(S, info, Candidate);
    }
    if (S.Found)
        return S.Result;
    // Reached when no search offered a candidate. The name is built from the measured record, so
    // an unknown signal still gets a name of its own.
    T_IN_FORMAT_DETECTED_INFO Unknown;
    Unknown.iformatName = IFORMAT_UNKNOWN;
    Unknown.name = FormatHlp_CreateBasename(Candidate, false);
    return Unknown;
}

void CLASS_INPUT_NAME::SetInputFormatVar(T_IN_FORMAT_DETECTED_INFO result, int inputPlugIndex)
{
    xSIG_CURRENT_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, result.iformatName, inputPlugIndex);
    xSIG_CURRENT_FORMAT_NAME_Desc->LinearSetString(VAR_EVT_SRC_INTERNAL, result.name, inputPlugIndex);
}

#include "moc_INPUT_ClassInputName.cpp"
