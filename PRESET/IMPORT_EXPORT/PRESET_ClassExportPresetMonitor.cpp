/*
 * Exports the selected bank slots that hold a preset into a new JSON array file, a slice of work
 * at a time. A request leads to Begin, which checks the folder and the free space, creates the
 * file and writes the opening bracket. Slice then appends slot after slot, returns false when its
 * time is used up, and finally closes the array and publishes the file name and status. File,
 * Slot, Written and Selection carry the progress between calls; a null File means there is nothing
 * left to do.
 */
#include "PRESET_ClassExportPresetMonitor.h"

#include "PRESET_ImportExportHelpers.h"

#include "MISC/DiskFct_Helpers.h"
#include "MISC/WebAppFct_Helpers.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

#define EXPORT_LOCATION TRACE_LOCATION("PRESET/IMPORT_EXPORT/PRESET_ClassExportPresetMonitor")

// ENUM_PRESET_EXPORT_STATUS
enum
{
    IN_PROGRESS = 1,
    DONE = 2,
    ERROR_INVALID_PATH = 3,
    ERROR_NO_FREE_SPACE = 4,
    ERROR_COPY = 5
};

// The export needs this many bytes free, or more.
constexpr qint64 NeededFreeBytes = 153600;

// One pointer for the whole process: replacing it affects every exporter.
qint64 (*FreeSpace)(QString const &) = DiskFct_GetFreePartitionSpace;

void Status(int Value)
{
    xPEMEM_EXPORT_STATUS_Desc->SetVarSigned(Source, Value, {});
}

// The variables of an object in the order its keys sort, one a name (the
// last one given, as an insert replaces).
std::vector<CLASS_VARS *> ByName(std::vector<CLASS_VARS *> Vars)
{
    // The sort must be stable: equal names keep the order given, so the last of each run is the
    // last one given. B, A, B sorts to A, B, B, and the second B is kept.
    std::stable_sort(Vars.begin(), Vars.end(),
                     [](CLASS_VARS *A, CLASS_VARS *B) { return A->GetVarName() < B->GetVarName(); });
    std::vector<CLASS_VARS *> Kept;
    for (size_t At = 0; At < Vars.size(); ++At)
        if (At + 1 == Vars.size() || Vars[At + 1]->GetVarName() != Vars[At]->GetVarName())
            Kept.push_back(Vars[At]);
    return Kept;
}

// An object at Depth with the members of Keys in their order: each key with
// the value Write appends for it (false: no such member).
template <typename KEYS, typename WRITE> void AppendObject(QByteArray &Out, KEYS const &Keys, int Depth, WRITE Write)
{
    UTILS_JsonAppendGroup(Out, '{', '}', int(Keys.size()), Depth, [&](QByteArray &To, int Item, int At) {
        UTILS_JsonAppendString(To, Keys[size_t(Item)].first);
        To.append(": ", 2);
        return Write(To, Keys[size_t(Item)].second, At);
    });
}

// The slot as it stands in the file's array: the text Qt's indented writer
// gives for the slot's object one level in, written without the object
// (members by key; per layer its capability and the variables of the slot's
// categories).
void AppendSlotText(QByteArray &Out, int Slot)
{
    bool Ok = false;
    int const SlotIndex = IDX_PEMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    QBitArray Layers;
    QBitArray Categories;
    xPEMEM_BANK_FILTER_LAYER_Desc->LinearGetBoolArray(Source, SlotIndex, Layers);
    xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArray(Source, SlotIndex, Categories);
    // The capability goes first, so a category variable of the same name would replace it in
    // ByName.
    std::vector<CLASS_VARS *> LayerVars{xPEMEM_BANK_LAYER_CAPABILITY_Desc};
    for (CLASS_VARS *Var : PRESET_Helpers_GetVarObjAssociateToFilters(Categories))
        LayerVars.push_back(Var);
    std::vector<std::pair<QString, CLASS_VARS *>> LayerKeys;
    for (CLASS_VARS *Var : ByName(LayerVars))
        LayerKeys.emplace_back(Var->GetVarName(), Var);
    std::vector<std::pair<QString, int>> LayerObjects;
    for (int Layer = 0; Layer < Layers.size(); ++Layer)
    {
        if (!Layers.testBit(Layer))
            continue;
        // Layer variables are read at this slot and layer index, slot settings at SlotIndex. A
        // layer without a valid index is left out.
        int const Stored = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Slot, Layer}, &Ok);
        if (Ok)
            LayerObjects.emplace_back(QString::number(Layer), Stored);
    }
    // Keys sort as text, not as numbers: layer "10" comes before layer "2".
    std::sort(LayerObjects.begin(), LayerObjects.end());

    // Slot members by key: its number, its layers and its settings.
    std::vector<CLASS_VARS *> const Settings =
        ByName({xPEMEM_BANK_FILTER_CATEGORY_Desc, xPEMEM_BANK_FILTER_LAYER_Desc, xPEMEM_BANK_SCREEN_WIDTH_Desc,
                xPEMEM_BANK_SCREEN_HEIGHT_Desc, xPEMEM_BANK_DURATION_Desc, xPEMEM_BANK_LABEL_Desc});
    // Negative tags cannot clash with the settings, whose tags are their positions from 0 up.
    int const Number = -1, LayerObject = -2;
    std::vector<std::pair<QString, int>> SlotKeys{{QStringLiteral("BankSlot"), Number},
                                                  {QStringLiteral("Layer"), LayerObject}};
    for (size_t At = 0; At < Settings.size(); ++At)
        SlotKeys.emplace_back(Settings[At]->GetVarName(), int(At));
    std::stable_sort(SlotKeys.begin(), SlotKeys.end(), [](auto const &A, auto const &B) { return A.first < B.first; });

    // Indents the opening brace by one level, matching the depth of 1 passed below.
    Out.append(4, ' ');
    AppendObject(Out, SlotKeys, 1, [&](QByteArray &To, int Member, int Depth) {
        if (Member == Number)
            UTILS_JsonAppendNumber(To, Slot);
        else if (Member == LayerObject)
            AppendObject(To, LayerObjects, Depth, [&LayerKeys](QByteArray &Layer, int Stored, int LayerDepth) {
                AppendObject(Layer, LayerKeys, LayerDepth, [Stored](QByteArray &Value, CLASS_VARS *Var, int At) {
                    return PRESET_Helpers_AppendVarJsonText(Value, Var, Stored, At);
                });
                return true;
            });
        else
            return PRESET_Helpers_AppendVarJsonText(To, Settings[size_t(Member)], SlotIndex, Depth);
        return true;
    });
}

// Preset.json, else the first free Preset(n).json in Folder.
QString FreeName(QString const &Folder)
{
    QString Name = QStringLiteral("Preset.json");
    // exists() follows links and is false for a broken one, hence the separate link test. With
    // Preset.json and Preset(1).json present, the result is Preset(2).json.
    for (int N = 1; QFileInfo::exists(Folder + Name) || QFileInfo(Folder + Name).isSymLink(); ++N)
        Name = QStringLiteral("Preset(%1).json").arg(N);
    return Name;
}

}

CLASS_EXPORT_PRESET_MONITOR::CLASS_EXPORT_PRESET_MONITOR(QObject *Parent) : CLASS_PRESET_SLICED_WORK(Parent)
{
    // Queued, so the export starts from the event loop and not inside the call that sets the
    // request.
    connect(xPEMEM_EXPORT_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_EXPORT_PRESET_MONITOR::SLOT_ExportRequest, Qt::QueuedConnection);
}

CLASS_EXPORT_PRESET_MONITOR::~CLASS_EXPORT_PRESET_MONITOR()
{
    // An export cut short leaves no partial file.
    if (File && File->isOpen())
    {
        // Slice resets File once an export is complete, so a finished file never gets here.
        File->close();
        File->remove();
    }
}

void CLASS_EXPORT_PRESET_MONITOR::SetFreeSpaceProbe(qint64 (*Probe)(QString const &))
{
    // A null probe restores the default one.
    FreeSpace = Probe != nullptr ? Probe : DiskFct_GetFreePartitionSpace;
}

void CLASS_EXPORT_PRESET_MONITOR::SLOT_ExportRequest(CLASS_VARS *, QStringList const &, int, QVariant const &newValue)
{
    // Setting the request back to false starts nothing.
    if (newValue.toBool())
        Ask(1);
}

void CLASS_EXPORT_PRESET_MONITOR::Begin(int)
{
    // With File null, each early return below makes the next Slice finish at once.
    File.reset();
    Selection = xPEMEM_EXPORT_LIST_Desc->GetBoolArray(Source, {});
    // An empty selection ends here, before the status is touched.
    if (CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(Selection))
        return;
    Status(IN_PROGRESS);

    // The destination folder is the client's choice; it must exist.
    QFileInfo const Destination(WebAppFct_GetRealPath(xPEMEM_EXPORT_PATH_Desc->GetString(Source, {})));
    // The canonical path is empty when the destination does not exist, and the directory test
    // rejects a plain file.
    QString Folder = Destination.canonicalFilePath();
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return Status(ERROR_INVALID_PATH);
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    // Checked before the file is created, so a refusal leaves nothing on the disk.
    if (FreeSpace(Folder) < NeededFreeBytes)
    {
        QvTracesLevelError(EXPORT_LOCATION + "Not enough free space for exporting preset", 0);
        return Status(ERROR_NO_FREE_SPACE);
    }
    // The file is written slot by slot; never over an existing file.
    Name = FreeName(Folder);
    File = std::make_unique<QFile>(Folder + Name);
    // NewOnly makes the open fail if a file of that name has appeared since FreeName looked.
    if (!File->open(QIODevice::WriteOnly | QIODevice::NewOnly))
    {
        QvTracesLevelError(EXPORT_LOCATION + "Unable to write " + Folder + Name, 0);
        // Only the object is dropped, without remove(): a file standing there may belong to
        // someone else.
        File.reset();
        return Status(ERROR_COPY);
    }
    if (File->write("[\n", 2) != 2)
        return Fail();
    Slot = DIM_PEMEM_BANK_SLOT_Desc->GetMinValue();
    Written = 0;
}

// Needs a non-null File. The name is traced before the reset, and the reset makes a later Slice
// return at once.
void CLASS_EXPORT_PRESET_MONITOR::Fail()
{
    QvTracesLevelError(EXPORT_LOCATION + "Unable to write " + File->fileName(), 0);
    // The file was made by this export: it goes.
    File->close();
    File->remove();
    File.reset();
    Status(ERROR_COPY);
}

bool CLASS_EXPORT_PRESET_MONITOR::Slice(int, QElapsedTimer const &Clock)
{
    if (!File)
        return true;
    for (; Slot <= DIM_PEMEM_BANK_SLOT_Desc->GetMaxValue(); ++Slot)
    {
        // The test comes before the slot is handled, so the next call resumes at this same slot.
        // The time is not checked until a first slot has been written.
        if (Written > 0 && Clock.nsecsElapsed() >= SliceNs)
            return false;
        // Slot n is bit n - 1, so slot 3 needs bit 2. The size test must come first, as testBit
        // needs an index within the array.
        if (Slot - 1 >= Selection.size() || !Selection.testBit(Slot - 1) ||
            !xPEMEM_BANK_WAS_SETTED_Desc->GetBool(Source, {Slot}))
            continue;
        QByteArray Text;
        // The separator precedes every slot but the first, so no comma trails the last one.
        if (Written > 0)
            Text.append(",\n", 2);
        AppendSlotText(Text, Slot);
        ++Written;
        // A short write counts as a failure too, and the whole file is given up.
        if (File->write(Text) != Text.size())
        {
            Fail();
            return true;
        }
    }
    // After the opening bracket, no slots gives a valid empty array; otherwise the last slot's
    // text still needs its line end.
    QByteArray const End = Written > 0 ? QByteArray("\n]\n") : QByteArray("]\n");
    // Writes are buffered, so a full disk may show only at the flush.
    bool Done = File->write(End) == End.size() && File->flush();
    File->close();
    // Read after closing, so that a failing close is noticed as well.
    Done = Done && File->error() == QFileDevice::NoError;
    if (!Done)
    {
        Fail();
        return true;
    }
    File.reset();
    // The name is set before the status, so a reader reacting to DONE already finds it.
    xPEMEM_EXPORT_FILENAME_Desc->SetString(Source, Name, {});
    Status(DONE);
    return true;
}

#include "moc_PRESET_ClassExportPresetMonitor.cpp"
