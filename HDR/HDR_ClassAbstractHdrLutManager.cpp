/*
 * Keeps one record per LUT slot and turns the conversion, correction and keyer LUTs it names into
 * one merged binary table. InitSlotInfos must run first, because the other steps index
 * lutSlotInfoList and pendingSlots by slot. RequestRebuild compares new settings with the record,
 * sets the slot's pending bit and emits SIGNAL_NeedUpdate. TimerEvent then walks the pending bits,
 * merges the files of each changed slot and shares the result with slots that use the same files.
 * When FileContentProcess refuses a transfer, the bits stay set and resumeIndex holds the slot
 * where the next call starts.
 */
#include "HDR/HDR_ClassAbstractHdrLutManager.h"

#include "HDR/HDR_ManagerCommon.h"

#include "HDR/LUT_LutHelperFunctions.h"
#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QSettings>

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassAbstractHdrLutManager";
// These are enum values, not levels in nits. Comparisons such as nitLevel <= Nit1000 rely on their
// order, and NitUnknown lies above both others, so it needs a test of its own.
int const NitUnknown = 24;
int const Nit1000 = 10;
int const Nit4000 = 17;
// FactoryConversionFile packs two modes into one switch key with a factor of 4, so a mode must
// stay below 4.
int const MODE_SDR = 1;
int const MODE_HDR10 = 2;
int const MODE_HLG = 3;
// Owner "FILE" of a slow PCIe slot.
int const PcieUserFile = 2;

// The values index the arrays in LibraryFolder, HashNameVar and FileNameVar without a range check.
// A new library needs an entry at the same position in all three.
enum T_LIBRARY
{
    LIBRARY_CONV,
    LIBRARY_CORR,
    LIBRARY_KEYER
};

// The result is a relative path that ends with a slash, for example QV_USER_LIB/LutLibrary/Corr/
// for LIBRARY_CORR, so callers append the file name directly.
QString LibraryFolder(T_LIBRARY library)
{
    static char const *const Names[] = {"Conv/", "Corr/", "Keyer/"};
    return QStringLiteral("QV_USER_LIB/") + QStringLiteral("LutLibrary/") + Names[library];
}

// The array is built at each call, unlike the static names in LibraryFolder, so it holds the
// variable pointers as they are at that moment.
CLASS_VARS_STRING *HashNameVar(T_LIBRARY library)
{
    CLASS_VARS_STRING *const Vars[] = {xLUT_CONV_HASHNAME_Desc, xLUT_CORR_HASHNAME_Desc, xLUT_KEYER_HASHNAME_Desc};
    return Vars[library];
}

CLASS_VARS_STRING *FileNameVar(T_LIBRARY library)
{
    CLASS_VARS_STRING *const Vars[] = {xLUT_CONV_FILENAME_Desc, xLUT_CORR_FILENAME_Desc, xLUT_KEYER_FILENAME_Desc};
    return Vars[library];
}

QString ReadString(CLASS_VARS_STRING *var, int index)
{
    QString value;
    var->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, index, value);
    return value;
}

// True when the side file of a library LUT says that a rewritten copy stands for it.
bool IsModified(T_LIBRARY library, QString const &hashName)
{
    // A missing side file or a missing key reads as false, and the file as imported is then used.
    QSettings const info(LibraryFolder(library) + QStringLiteral("INFO_") + hashName, QSettings::IniFormat);
    return info.value(QStringLiteral("Modified"), false).toBool();
}

// The copy lies beside the imported file under the same hash name, so both can exist and only the
// side file decides which one is loaded.
QString ModifiedPath(T_LIBRARY library, QString const &hashName)
{
    return LibraryFolder(library) + hashName + QStringLiteral("_Modified");
}

// The file on disk is found by its hash name alone. The imported name is handed back to the caller
// and takes no part in the path.
void LibraryPath(T_LIBRARY library, int slot, QString &fileName, QString &lutPath)
{
    fileName = ReadString(FileNameVar(library), slot);
    QString const hashName = ReadString(HashNameVar(library), slot);
    lutPath = IsModified(library, hashName) ? ModifiedPath(library, hashName) : LibraryFolder(library) + hashName;
}

// The flag means BT.709, so callers that hold a BT.2020 flag must negate it: Space(!source2020)
// gives 2020 when source2020 is true.
char const *Space(bool is709)
{
    return is709 ? "709" : "2020";
}

// A 3D table that read and holds every entry of its size. A 1D table is
// refused: merged and packed as the 3D table of its side it would ask for
// size^3 entries, gigabytes for a file of a few kilobytes.
bool IsComplete(CLASS_LUT_CUBE const &cube)
{
    if (!cube.IsValid() || cube.GetLutSize() <= 0 || cube.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_1D)
        return false;
    // The cube is computed in 64 bits because a 32-bit product would overflow from a size of 1291.
    // A size of 33 asks for 35937 entries.
    qint64 const size = cube.GetLutSize();
    return cube.GetEltCount() == size * size * size;
}

// Length of the bit array that holds one card's destinations. TimerEvent gives this size to each
// array before SetDestinationBit fills it.
int BitsPerCard()
{
    return nFILE_PCIE_FPGA_TO_SEND_Desc->LinearGetBoolArrayDefaultValue(0).size();
}
} // namespace

// The record list and the pending bits are still empty here. A derived manager has to call
// InitSlotInfos before a slot is evaluated.
CLASS_ABSTRACT_HDR_LUT_MANAGER::CLASS_ABSTRACT_HDR_LUT_MANAGER(CLASS_FILE_TRANSFERT *transfer,
                                                               HDR_MANAGER_TYPE const &type, QObject *parent)
    : QObject(parent), fileTransfer(transfer), resumeIndex(0), managerType(type)
{
}

CLASS_ABSTRACT_HDR_LUT_MANAGER::~CLASS_ABSTRACT_HDR_LUT_MANAGER() = default;

// ---- Library lookups -----------------------------------------------------------

void CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutConvPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const
{
    LibraryPath(LIBRARY_CONV, slot, fileName, lutPath);
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutCorrPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const
{
    LibraryPath(LIBRARY_CORR, slot, fileName, lutPath);
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutKeyerPathFromBankSlot(int slot, QString &fileName, QString &lutPath) const
{
    LibraryPath(LIBRARY_KEYER, slot, fileName, lutPath);
}

// ---- Factory conversion LUT names -------------------------------------------------

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutForHdr10ToSdr(int, bool source709, bool target709)
{
    // The nit level takes no part in the name: one file serves each pair of colour spaces. BT.2020
    // to BT.709 gives HDR10-2020-L-1000_SDR-709-L_DR.cube.
    return QStringLiteral("HDR10-") + Space(source709) + "-L-1000_SDR-" + Space(target709) + "-L_DR.cube";
}

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutForSdrToHdr10(int nitLevel, bool source709, bool target709)
{
    // Level 1 selects the 100 file and any other value the 200 file, so an unexpected level still
    // yields a name.
    return QStringLiteral("SDR-") + Space(source709) + "-L_HDR10-" + Space(target709) + "-L-" +
           (nitLevel == 1 ? "100" : "200") + "_DR.cube";
}

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutForHlgToHdr10(int, bool source709, bool target709)
{
    return QStringLiteral("HLG-") + Space(source709) + "-L_HDR10-" + Space(target709) + "-L-1000_DR.cube";
}

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::GetLutForHdr10ToHlg(int nitLevel, bool source709, bool target709)
{
    // Levels up to Nit1000 take the 1000 file and all higher ones the 4000 file. NitUnknown (24)
    // would count as high here, which is why GetInputHdr10NitLevelStatus replaces a measured
    // unknown level first.
    return QStringLiteral("HDR10-") + Space(source709) + (nitLevel <= Nit1000 ? "-L-1000_HLG-" : "-L-4000_HLG-") +
           Space(target709) + "-L_DR.cube";
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::GetInputHdr10NitLevelStatus(int &status, int input, int forcedLevel)
{
    // Zero means that nothing is forced. A forced level is returned as it is, without the
    // replacement of NitUnknown that a measured level gets below.
    if (forcedLevel != 0)
    {
        status = forcedLevel;
        return;
    }
    status = xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, input);
    if (status == NitUnknown)
        status = Nit1000;
}

int CLASS_ABSTRACT_HDR_LUT_MANAGER::NormalizeHdr10ToSdrEnumNitToEnumNitSimplified(int level)
{
    // Reduces the level to two steps: 16 becomes Nit1000, 17 and 20 become Nit4000, and 24
    // (unknown) falls back to Nit1000 although it is the larger number.
    return level < Nit4000 || level == NitUnknown ? Nit1000 : Nit4000;
}

// ---- Shared choice helpers -----------------------------------------------------------

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::BbcLutName(T_BBC_VARS const &vars, int slot, bool hlgToSdr, bool useDefaults,
                                                   bool source2020, bool destination2020, bool &inQvFolder)
{
    // Reads either the current value or the default of the same slot, so one routine names both
    // the file in use and the factory choice.
    auto const setting = [&](CLASS_VARS_SIGNED<int> *var) {
        return useDefaults ? var->LinearGetVarSignedDefaultValue(slot)
                           : var->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, slot);
    };
    bool const displayReferred = setting(vars.reference) == 1;
    bool const directMapping = setting(vars.mapping) == 1;
    bool const squareOetf = setting(vars.oetf) == 0;
    // The BBC's own files: HLG BT.2020 to SDR BT.709 and SDR BT.709 to HLG BT.2020.
    bool const bbc = hlgToSdr ? source2020 && !destination2020 : !source2020 && destination2020;
    inQvFolder = !bbc;
    // Example: HLG BT.2020 to SDR BT.709 with reference 1 gives HLG-2020-L_SDR-709-L_BBC-DR.cube.
    // SDR BT.709 to HLG BT.2020 with reference 0, mapping 1 and oetf 0 gives
    // SDR-709-L_HLG-2020-L_BBC-SR-DM-SQ.cube.
    QString name = QString(hlgToSdr ? "HLG-" : "SDR-") + Space(!source2020) + (hlgToSdr ? "-L_SDR-" : "-L_HLG-") +
                   Space(!destination2020) + "-L_" + (bbc ? "BBC-" : "");
    QString const mapping = hlgToSdr ? QString() : QString(directMapping ? "-DM" : "-ITM");
    QString const oetf = squareOetf ? "-SQ" : "-ST";
    // The OETF suffix appears only in the SR names and the mapping suffix only towards HLG.
    // PublishBbcModeSupported follows the same rules, so a change here must be matched there.
    name += displayReferred ? "DR" + mapping : "SR" + mapping + oetf;
    return name + ".cube";
}

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::HlgToHlgName(T_BBC_VARS const &vars, int slot, bool source709,
                                                     bool destination709, bool useDefaults)
{
    // With the same colour space on both sides there is nothing to convert, and the empty name
    // tells the caller so.
    if (source709 == destination709)
        return QString();
    int const reference = useDefaults ? vars.reference->LinearGetVarSignedDefaultValue(slot)
                                      : vars.reference->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, slot);
    return QStringLiteral("HLG-") + Space(source709) + "-L_HLG-" + Space(destination709) + "-L_" +
           (reference != 0 ? "DR.cube" : "SR.cube");
}

bool CLASS_ABSTRACT_HDR_LUT_MANAGER::BbcConverts(int modeA, int modeB)
{
    return (modeA == MODE_SDR && modeB == MODE_HLG) || (modeA == MODE_HLG && modeB == MODE_SDR);
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::PublishBbcModeSupported(T_BBC_VARS const &vars, int slot, int destinationMode,
                                                             int sourceMode)
{
    // From SDR to HLG with reference 0 all three flags are true. From HLG to SDR the mapping flag
    // is false, and with a reference other than 0 the OETF flag is false too.
    bool const apply = BbcConverts(destinationMode, sourceMode);
    vars.referenceApplies->LinearSetBool(VAR_EVT_SRC_INTERNAL, apply, slot);
    vars.mappingApplies->LinearSetBool(VAR_EVT_SRC_INTERNAL, apply && destinationMode == MODE_HLG, slot);
    vars.oetfApplies->LinearSetBool(
        VAR_EVT_SRC_INTERNAL, apply && vars.reference->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, slot) == 0, slot);
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::SetDestinationRun(QBitArray &destinations, int first, int capability,
                                                       T_DESTINATION_RUNS const &runs)
{
    int const count = capability >= 0 && capability <= 8 ? runs.byCapability[capability] : runs.otherwise;
    // The run is clipped to the array at both ends, since setBit needs a valid index. With first 4
    // and count 3 it sets bits 4, 5 and 6; with first -1 and count 3 only bits 0 and 1 remain.
    for (int bit = qMax(first, 0); bit < first + count && bit < destinations.size(); ++bit)
        destinations.setBit(bit);
}

QString CLASS_ABSTRACT_HDR_LUT_MANAGER::FactoryConversionFile(int slot, int sourceMode, bool source2020,
                                                              int destinationMode, bool destination2020,
                                                              int sdrToHdr10Nit, int hdr10Nit, bool useDefaults,
                                                              QString &folder)
{
    bool const source709 = !source2020;
    bool const destination709 = !destination2020;
    // Only the two conversions between SDR and HLG can change this flag; the other cases keep the
    // QV folder.
    bool inQvFolder = true;
    QString file;
    // Each pair of modes has its own key as long as destinationMode stays within 0 to 3: HDR10 to
    // HLG is 2 * 4 + 3 = 11, and HLG to SDR is 3 * 4 + 1 = 13. Unknown modes reach the default and
    // leave the file empty.
    switch (sourceMode * 4 + destinationMode)
    {
    case MODE_SDR * 4 + MODE_SDR:
        // Same mode and same colour space need no LUT, so the file stays empty. The HDR10 to HDR10
        // case applies the same rule.
        if (source2020 != destination2020)
            file = QStringLiteral("SDR-") + Space(source709) + "-L_SDR-" + Space(destination709) + "-L_DR.cube";
        break;
    case MODE_SDR * 4 + MODE_HDR10:
        file = GetLutForSdrToHdr10(sdrToHdr10Nit, source709, destination709);
        break;
    case MODE_SDR * 4 + MODE_HLG:
        file = ComputeBbcLutToUse(slot, false, useDefaults, source2020, destination2020, inQvFolder);
        break;
    case MODE_HDR10 * 4 + MODE_SDR:
        file = GetLutForHdr10ToSdr(NormalizeHdr10ToSdrEnumNitToEnumNitSimplified(hdr10Nit), source709, destination709);
        break;
    case MODE_HDR10 * 4 + MODE_HDR10:
        if (source2020 != destination2020)
            file = QStringLiteral("HDR10-") + Space(source709) + "-L-1000_HDR10-" + Space(destination709) +
                   "-L-1000_DR.cube";
        break;
    case MODE_HDR10 * 4 + MODE_HLG:
        file = GetLutForHdr10ToHlg(hdr10Nit, source709, destination709);
        break;
    case MODE_HLG * 4 + MODE_SDR:
        file = ComputeBbcLutToUse(slot, true, useDefaults, source2020, destination2020, inQvFolder);
        break;
    case MODE_HLG * 4 + MODE_HDR10:
        file = GetLutForHlgToHdr10(hdr10Nit, source709, destination709);
        break;
    case MODE_HLG * 4 + MODE_HLG:
        file = GetLutForHlgToHlg(slot, source709, destination709, useDefaults);
        break;
    default:
        break;
    }
    folder = inQvFolder ? QStringLiteral("QV/") : QStringLiteral("BBC/");
    return file;
}

// The caller writes the new statuses and colour spaces into the record before the call. The before
// argument must therefore be a copy taken earlier: a reference to the record itself would never
// show a difference.
void CLASS_ABSTRACT_HDR_LUT_MANAGER::RequestRebuild(int slot, T_LUT_SLOT_INFO const &before, bool enabled,
                                                    QString const &convPath, QString const &corrPath,
                                                    QString const &keyerPath)
{
    T_LUT_SLOT_INFO &info = lutSlotInfoList[slot];
    // Path changes count only while the slot is enabled. Enabling it later is a change in itself
    // and stores the paths of that moment.
    if (enabled != info.lutEnabled ||
        (enabled && (convPath != info.convLutPath || corrPath != info.corrLutPath || keyerPath != info.keyerLutPath)))
    {
        info.lutEnabled = enabled;
        info.convLutPath = convPath;
        info.corrLutPath = corrPath;
        info.keyerLutPath = keyerPath;
        info.pathsChanged = true;
        pendingSlots.setBit(slot);
        emit SIGNAL_NeedUpdate();
    }
    // A change of these parameters marks the slot without setting pathsChanged. If the files did
    // not change as well, TimerEvent clears the mark without merging again.
    if (before.convSlotInUse != info.convSlotInUse || before.convLutValid != info.convLutValid ||
        before.convStatus != info.convStatus || before.corrSlotInUse != info.corrSlotInUse ||
        before.corrLutValid != info.corrLutValid || before.corrStatus != info.corrStatus ||
        before.keyerSlotInUse != info.keyerSlotInUse || before.keyerLutValid != info.keyerLutValid ||
        before.keyerStatus != info.keyerStatus || before.lutInColorspace != info.lutInColorspace ||
        before.lutOutColorspace != info.lutOutColorspace || before.lutHasAlpha != info.lutHasAlpha)
    {
        pendingSlots.setBit(slot);
        emit SIGNAL_NeedUpdate();
    }
}

int CLASS_ABSTRACT_HDR_LUT_MANAGER::LibraryLutStatus(bool valid, int lutColorspace, bool target2020)
{
    if (!valid)
        return LUT_STATUS_INVALID;
    // A BT.2020 LUT for a BT.2020 target is valid, and so is a LUT that is not BT.2020 for a
    // BT.709 target. The two mixed cases are incompatible.
    return LutHlp_IsLutColorspace2020(lutColorspace) == target2020 ? LUT_STATUS_VALID
                                                                   : LUT_STATUS_COLORSPACE_INCOMPATIBLE;
}

int CLASS_ABSTRACT_HDR_LUT_MANAGER::TakeLibraryLut(T_LUT_SLOT_INFO &info, bool keyer, bool target2020)
{
    using HdrCommon::Boolean;
    using HdrCommon::Signed;
    // The keyer flag selects one of two parallel sets of fields, so each line below must name the
    // keyer and the correction member of the same kind.
    int const slot = keyer ? info.keyerSlotRequested : info.corrSlotRequested;
    bool const valid = Boolean(keyer ? xLUT_KEYER_IS_VALID_Desc : xLUT_CORR_IS_VALID_Desc, slot);
    int const colorspace = Signed(keyer ? xLUT_KEYER_COLORSPACE_Desc : xLUT_CORR_COLORSPACE_Desc, slot);
    int const status = LibraryLutStatus(valid, colorspace, target2020);
    (keyer ? info.keyerSlotInUse : info.corrSlotInUse) = slot;
    (keyer ? info.keyerLutValid : info.corrLutValid) = valid;
    (keyer ? info.keyerStatus : info.corrStatus) = status;
    // A requested slot of -1 stands for no library LUT, so no use is announced.
    if (slot != -1)
    {
        if (keyer)
            emit SIGNAL_LutKeyerIsUsedHasChanged(slot, true);
        else
            emit SIGNAL_LutCorrIsUsedHasChanged(slot, true);
    }
    return slot;
}

int CLASS_ABSTRACT_HDR_LUT_MANAGER::ConvLutStatus(int slot, bool valid, int sourceMode, bool source2020,
                                                  int destinationMode, bool destination2020)
{
    if (!valid)
        return LUT_STATUS_INVALID;
    auto const read = [slot](CLASS_VARS_SIGNED<int> *var) {
        return var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, slot);
    };
    // Mode and colour space must match on both sides. A mismatch of the mode alone, such as an
    // HDR10 LUT on an HLG source, also gives the colour space status, as there is no separate one.
    bool const fits = read(xLUT_CONV_IN_HDR_TYPE_Desc) == sourceMode &&
                      LutHlp_IsLutColorspace2020(read(xLUT_CONV_IN_COLORSPACE_Desc)) == source2020 &&
                      LutHlp_IsLutColorspace2020(read(xLUT_CONV_OUT_COLORSPACE_Desc)) == destination2020 &&
                      read(xLUT_CONV_OUT_HDR_TYPE_Desc) == destinationMode;
    return fits ? LUT_STATUS_VALID : LUT_STATUS_COLORSPACE_INCOMPATIBLE;
}

// ---- Merge-and-transfer pass ---------------------------------------------------------

QList<CLASS_LUT_CUBE> CLASS_ABSTRACT_HDR_LUT_MANAGER::RetreiveLutToMerge(
    T_LUT_SLOT_INFO const &info, QString const &convPath, QString const &corrPath, QString const &keyerPath,
    QString &concatenatedPath, bool withKeyer) const
{
    concatenatedPath.clear();
    // The file of a library LUT of a valid kind: its rewritten copy when there is one.
    auto const libraryCandidate = [](T_LIBRARY library, int status, int slot, QString const &path) {
        // A library LUT that is not valid yields an empty path, and the loop below skips it. The
        // other LUTs of the slot are still merged.
        if (status != LUT_STATUS_VALID)
            return QString();
        QString const hashName = ReadString(HashNameVar(library), slot);
        return IsModified(library, hashName) ? ModifiedPath(library, hashName) : path;
    };
    // A factory conversion file has no library status and no rewritten copy, so its path is taken
    // as given.
    QString const conv =
        info.convFromLibrary ? libraryCandidate(LIBRARY_CONV, info.convStatus, info.convSlotInUse, convPath) : convPath;
    QString const corr = libraryCandidate(LIBRARY_CORR, info.corrStatus, info.corrSlotInUse, corrPath);
    QString const keyer =
        withKeyer ? libraryCandidate(LIBRARY_KEYER, info.keyerStatus, info.keyerSlotInUse, keyerPath) : QString();

    // The list order is the merge order, and it differs by manager: the conversion comes last when
    // a keyer stage exists and first when there is none.
    QStringList const order = withKeyer ? QStringList{keyer, corr, conv} : QStringList{conv, corr};
    QList<CLASS_LUT_CUBE> luts;
    for (QString const &path : order)
    {
        if (path.isEmpty())
            continue;
        CLASS_LUT_CUBE cube(path);
        // A LUT that cannot be read is neither merged nor named.
        if (!IsComplete(cube))
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "LUT left out of the merge, unable to read " + path, 0);
            continue;
        }
        luts.append(cube);
        // The paths are joined without a separator, and only for LUTs that were really loaded, so
        // the published name matches the merged content.
        concatenatedPath += path;
    }
    return luts;
}

CLASS_LUT_CUBE CLASS_ABSTRACT_HDR_LUT_MANAGER::MergeLut(QList<CLASS_LUT_CUBE> const &luts) const
{
    // With nothing to merge, a new 3D cube is returned, so the caller still has a table to
    // convert.
    if (luts.isEmpty())
        return CLASS_LUT_CUBE(33, CLASS_LUT_CUBE::LUT_TYPE_3D);
    CLASS_LUT_CUBE result = luts.first();
    // The result is both the first input and the output: for A, B and C, A is combined with B, and
    // that result with C.
    for (int n = 1; n < luts.size(); ++n)
        LutHlp_CombineLut(&result, &result, &luts.at(n));
    return result;
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::SetLutConcatanatedPath(QString const &path, int slot) const
{
    CLASS_VARS_STRING *var = nullptr;
    switch (managerType)
    {
    case HDR_INPUT_MANAGER:
        var = nIN_PLUG_LUT_NAME_Desc;
        break;
    case HDR_OUTPUT_MANAGER:
        var = nOUT_LUT_NAME_Desc;
        break;
    case HDR_STILL_MANAGER:
        var = nSTILL_SLOT_LUT_NAME_Desc;
        break;
    }
    // The switch has no default, so a manager type outside the three known ones arrives here with
    // a null pointer and is traced instead of written.
    if (var == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknown LUT HDR manager type", 0);
        return;
    }
    var->LinearSetString(VAR_EVT_SRC_INTERNAL, path, slot);
}

bool CLASS_ABSTRACT_HDR_LUT_MANAGER::FileContentProcess(int, QHash<int, QBitArray> const &destinations,
                                                        QByteArray const &)
{
    if (destinations.isEmpty())
        return true;
    if (!nENABLE_MOC_PCIE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0))
        return false;
    // Card 0 has its own ready flag and needs no slow slot. A transfer to card 0 alone is
    // therefore decided by this flag, while any other card also needs a reserved slot.
    bool const mocBusy = destinations.contains(0) && !nMOC_FILE_PCIE_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0);
    if (destinations.size() == 1 && destinations.contains(0))
        return !mocBusy;
    // A slow slot is reserved only when the whole transfer can go: nothing would release it otherwise.
    if (mocBusy || PcieSlotSharingManager == nullptr)
        return false;
    // The first slot that is both ready and granted is kept reserved on return. The ready test
    // comes first, so a lock is never asked for on a slot that is not ready.
    for (int slot = ENUM_PCIE_SLOT_SLOW_Desc->GetMin(); slot <= ENUM_PCIE_SLOT_SLOW_Desc->GetMax(); ++slot)
        if (nTRANSFER_SLOW_PCIE_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, slot) &&
            PcieSlotSharingManager->AskLockSlowSlot(slot, PcieUserFile))
            return true;
    return false;
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::TimerEvent()
{
    // Nothing is merged before the start-up synchronisation has finished. The signal asks for
    // another call, and the pending bits stay untouched.
    if (SynchroFinishedObj == nullptr || !SynchroFinishedObj->SyncroIsFinished())
    {
        emit SIGNAL_NeedUpdate();
        return;
    }
    int const count = pendingSlots.size();
    for (int i = resumeIndex; i < count && i < lutSlotInfoList.size(); ++i)
    {
        if (!pendingSlots.testBit(i))
            continue;
        QList<int> handled{i};
        T_LUT_SLOT_INFO &record = lutSlotInfoList[i];
        // A slot that is disabled, or whose files did not change, skips the merge and only has its
        // mark cleared below.
        if (record.lutEnabled && record.pathsChanged)
        {
            QBitArray bits(BitsPerCard());
            SetDestinationBit(bits, i);
            QHash<int, QBitArray> destinations{{record.cardNumber, bits}};
            QString concatenated;
            QList<CLASS_LUT_CUBE> const luts =
                RetreiveLutToMerge(record, record.convLutPath, record.corrLutPath, record.keyerLutPath, concatenated,
                                   managerType != HDR_OUTPUT_MANAGER);
            CLASS_LUT_CUBE merged = MergeLut(luts);
            // One source LUT of type 3D4 makes the whole result 3D4, whatever its place in the
            // list. The type has to be set before the conversion to binary.
            for (CLASS_LUT_CUBE const &lut : luts)
                if (lut.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_3D4)
                {
                    merged.SetLutType(CLASS_LUT_CUBE::LUT_TYPE_3D4);
                    break;
                }
            merged.BinaryFpgaConversion(record.lutBinary);
            SetLutConcatanatedPath(concatenated, i);

            // Marked records with the same three LUT files take the same result.
            for (int j = 0; j < count && j < lutSlotInfoList.size(); ++j)
            {
                // Slots from resumeIndex up to i have already been visited by this pass. With
                // resumeIndex 3 and i 5, the candidates are 0 to 2 and 6 upwards.
                if (!(j > i || j < resumeIndex) || !pendingSlots.testBit(j))
                    continue;
                T_LUT_SLOT_INFO &other = lutSlotInfoList[j];
                if (!other.pathsChanged || !other.lutEnabled || other.convLutPath != record.convLutPath ||
                    other.corrLutPath != record.corrLutPath || other.keyerLutPath != record.keyerLutPath)
                    continue;
                handled.append(j);
                // There is one entry per card, so slots that share a card add their bits to the
                // same array. Slots on two cards give two entries for one binary.
                if (!destinations.contains(other.cardNumber))
                    destinations.insert(other.cardNumber, QBitArray(BitsPerCard()));
                SetDestinationBit(destinations[other.cardNumber], j);
                other.lutBinary = record.lutBinary;
                SetLutConcatanatedPath(concatenated, j);
            }
            // On refusal neither pathsChanged nor the pending bits are cleared. The next call
            // starts at this slot and merges again from the files.
            if (!FileContentProcess(i, destinations, record.lutBinary))
            {
                resumeIndex = i;
                emit SIGNAL_NeedUpdate();
                return;
            }
        }
        // Marks are cleared only once the transfer was accepted, for the slot itself and for those
        // that shared its result.
        for (int k : handled)
        {
            lutSlotInfoList[k].pathsChanged = false;
            pendingSlots.clearBit(k);
        }
    }
    resumeIndex = 0;
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::NewParamForSlotsUsing(CLASS_VARS *validity, SDWord linearIndex,
                                                           int T_LUT_SLOT_INFO::*requested)
{
    QList<int> position;
    validity->GetIndexInList(linearIndex, position);
    if (position.isEmpty())
        return;
    // The first coordinate of the variable's index is the library slot. The member pointer tells
    // which request (conversion, correction or keyer) is compared with it; whether the record
    // really takes that LUT from the library is not checked here.
    int const slot = position.first();
    for (int n = 0; n < lutSlotInfoList.size(); ++n)
        if (lutSlotInfoList.at(n).*requested == slot)
            NewSlotParam(lutSlotInfoList.at(n).slotIndex);
}

void CLASS_ABSTRACT_HDR_LUT_MANAGER::InitSlotInfos(int count, int slotsPerCard, int firstCard,
                                                   CLASS_VARS_SIGNED<int> *inColorspace,
                                                   CLASS_VARS_SIGNED<int> *outColorspace)
{
    // Call this once, on an empty list: the bits are resized to count while the records are
    // appended, and both must keep the same length.
    pendingSlots.resize(count);
    pendingSlots.fill(true);
    for (int slot = 0; slot < count; ++slot)
    {
        T_LUT_SLOT_INFO info;
        // slotsPerCard must not be zero. With 4 slots per card and firstCard 1, slot 6 lies on
        // card 2 at position 2.
        info.cardNumber = slot / slotsPerCard + firstCard;
        info.cardPosition = slot % slotsPerCard;
        info.lutInColorspace = inColorspace->LinearGetVarSignedDefaultValue(slot);
        info.lutOutColorspace = outColorspace->LinearGetVarSignedDefaultValue(slot);
        info.nitLevelStatus = HdrCommon::NIT_100;
        info.slotIndex = slot;
        info.pathsChanged = true;
        lutSlotInfoList.append(info);
    }
}
} // namespace LUT

#include "moc_HDR_ClassAbstractHdrLutManager.cpp"
