/*
 * Turns a preset file into import rows and writes chosen rows into bank slots, splitting the work
 * between slices of the calling thread and a small thread pool. In a parse, Scan cuts batches,
 * Check examines them on workers, Take gathers their rows in Found, and ParseSlice publishes them
 * before handing reader and rows to File and Rows. An apply depends on those two: Load reads the
 * bytes of each chosen preset, Prepare parses them on a worker, ApplySlice writes the values.
 * Futures are taken from the front of their queues, so results keep the order of queueing
 * whichever worker finishes first.
 */
#include "PRESET_ClassImportPresetMonitor.h"

#include "PRESET_ImportExportHelpers.h"

#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

#define IMPORT_LOCATION TRACE_LOCATION("PRESET/IMPORT_EXPORT/PRESET_ClassImportPresetMonitor")

// ENUM_PRESET_IMPORT_STATUS
enum
{
    IN_PROGRESS = 1,
    DONE = 2,
    ERROR_NO_FILE = 3,
    ERROR_INVALID_FILE = 4
};

// Kinds of work: the slots pass one to Ask, and Begin and Slice branch on it, treating whatever is
// not PARSE as an apply.
enum
{
    PARSE = 1,
    APPLY = 2
};

// Import rows are numbered 1 to this.
constexpr int LastRow = 1000;

// The two members looked up by a fixed key; the others go by the GetVarName of their variable.
QString const LayerKey = QStringLiteral("Layer");
QString const BankSlotKey = QStringLiteral("BankSlot");

void Status(int Value)
{
    xPEMEM_IMPORT_PARSE_STATUS_Desc->SetVarSigned(Source, Value, {});
}

void Error(QString const &Location, QString const &Message)
{
    QvTracesLevelError(Location + Message, 0);
}

// An object with the eight members of a preset, its "Layer" an object.
bool IsAcceptable(QJsonValue const &Element)
{
    if (!Element.isObject())
        return false;
    QJsonObject const Object = Element.toObject();
    // Only presence is tested for these six, not type: a label that is no string still passes, and
    // Check gives its row an empty label.
    for (CLASS_VARS const *Var : {static_cast<CLASS_VARS const *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
                                  static_cast<CLASS_VARS const *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
                                  static_cast<CLASS_VARS const *>(xPEMEM_BANK_LABEL_Desc),
                                  static_cast<CLASS_VARS const *>(xPEMEM_BANK_FILTER_CATEGORY_Desc),
                                  static_cast<CLASS_VARS const *>(xPEMEM_BANK_FILTER_LAYER_Desc),
                                  static_cast<CLASS_VARS const *>(xPEMEM_BANK_DURATION_Desc)})
        if (!Object.contains(Var->GetVarName()))
            return false;
    return Object.contains(LayerKey) && Object.contains(BankSlotKey) && Object.value(LayerKey).isObject();
}

QBitArray Filter(QJsonObject const &Preset, CLASS_VARS const *Var)
{
    // A value that does not convert to a bit array comes out empty, which callers read as no bit
    // set.
    return Var->PresetFileValue(Preset.value(Var->GetVarName())).toBitArray();
}

// The preset's "BankSlot": a number must be a whole one within the rows'
// slots, Lowest to Highest (false otherwise); anything else reads as 0.
bool BankSlot(QJsonObject const &Preset, double Lowest, double Highest, int &Slot)
{
    QJsonValue const Value = Preset.value(BankSlotKey);
    Slot = 0;
    if (!Value.isDouble())
        return true;
    double const Number = Value.toDouble();
    // Whole and range tests run on the double, before the cast, since casting a double that int
    // cannot hold is undefined. 3.0 passes and gives 3; 3.5 is refused because trunc gives 3.
    if (Number != std::trunc(Number) || Number < Lowest || Number > Highest)
        return false;
    Slot = static_cast<int>(Number);
    return true;
}

// Workers at most, each a batch or a preset ahead of the main thread.
int Workers()
{
    // One thread is left for the main thread: 2 hardware threads give 1 worker, 4 give 3, and 8
    // stop at the cap of 4. The lower bound of 1 matters on a single core, where Scan and Load
    // could otherwise never queue anything.
    static int const Count = qBound(1, QThread::idealThreadCount() - 1, 4);
    return Count;
}

// What the workers' batches and presets took goes back to the system once
// a request ends (each worker thread has its own allocator arena).
void GiveBackMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Work handed to the monitor's own pool, whose threads stay between
// requests; its result as a future.
template <typename F> auto OnWorker(QThreadPool &Pool, F &&Work) -> std::future<decltype(Work())>
{
    // The task is shared because a packaged_task can only be moved, while the closure given to the
    // pool must be copyable. Its future does not wait when destroyed, unlike one from std::async,
    // so whoever drops futures early has to Drain them.
    auto Task = std::make_shared<std::packaged_task<decltype(Work())()>>(std::forward<F>(Work));
    auto Result = Task->get_future();
    Pool.start([Task] { (*Task)(); });
    return Result;
}

// Waits for work still under way, then forgets it.
template <typename T> void Drain(std::deque<std::future<T>> &Futures)
{
    // Results are not fetched, so whatever the work produced is discarded with its future.
    for (std::future<T> const &Future : Futures)
        Future.wait();
    Futures.clear();
}

template <typename T> bool Ready(std::future<T> const &Future, qint64 WaitNs)
{
    // A negative wait becomes 0, so once a slice is used up this merely polls. The result stays in
    // the future for a later get.
    return Future.wait_for(std::chrono::nanoseconds(qMax<qint64>(0, WaitNs))) == std::future_status::ready;
}

// The layers of a preset's layer filter that hold every member its category
// filter asks for; each missing part noted in Errors.
QBitArray Complete(QJsonObject const &Preset, QStringList &Errors)
{
    QBitArray const Layers = Filter(Preset, xPEMEM_BANK_FILTER_LAYER_Desc);
    QBitArray const Categories = Filter(Preset, xPEMEM_BANK_FILTER_CATEGORY_Desc);
    QJsonObject const LayerObjects = Preset.value(LayerKey).toObject();
    // Sized by the layer enumeration and not by the file's filter, so a longer filter in the file
    // cannot widen the result; bits past this size are dropped below.
    QBitArray Result = ENUM_LAYER_Desc->GetAllFalseBitArray();
    for (int Layer = 0; Layer < Layers.size(); ++Layer)
    {
        if (!Layers.testBit(Layer))
            continue;
        QString const Key = QString::number(Layer);
        if (!LayerObjects.contains(Key))
        {
            Errors << IMPORT_LOCATION + "Preset do not contain layer " + Key + " but is indicated as if. ";
            continue;
        }
        QJsonObject const LayerObject = LayerObjects.value(Key).toObject();
        // The capability member is required whatever the category filter says, because Prepare
        // puts it first among the values of every kept layer.
        if (!LayerObject.contains(xPEMEM_BANK_LAYER_CAPABILITY_Desc->GetVarName()))
        {
            Errors << IMPORT_LOCATION + "Capability layer is not full for " + Key;
            continue;
        }
        bool Full = true;
        // The loop goes on after a category falls short, so that each incomplete one is noted. A
        // category without bank variables counts as full. With layers 0 and 2 asked for and one
        // member missing in layer 2, only bit 0 is set, and the preset still gets its row.
        for (int Category = 0; Category < Categories.size(); ++Category)
        {
            if (!Categories.testBit(Category))
                continue;
            bool CategoryFull = true;
            for (CLASS_VARS const *Var : PRESET_Helpers_GetVarObjAssociateToFilter(Category))
                CategoryFull = CategoryFull && LayerObject.contains(Var->GetVarName());
            if (!CategoryFull)
            {
                Errors << IMPORT_LOCATION + "Categorie " + ENUM_PEMEM_CATEGORY_Desc->GetLiteralValue(Category) +
                              " is not full for " + Key;
                Full = false;
            }
        }
        if (Full && Layer < Result.size())
            Result.setBit(Layer);
    }
    return Result;
}
}

CLASS_IMPORT_PRESET_MONITOR::CLASS_IMPORT_PRESET_MONITOR(QObject *Parent)
    : CLASS_PRESET_SLICED_WORK(Parent), Pool(std::make_unique<QThreadPool>())
{
    Pool->setMaxThreadCount(Workers());
    // Queued connections make both slots run from the event loop, after the call that set the
    // request variable has returned.
    connect(xPEMEM_IMPORT_PARSE_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_ParseRequest, Qt::QueuedConnection);
    connect(xPEMEM_IMPORT_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_PresetApplyRequest, Qt::QueuedConnection);
}

CLASS_IMPORT_PRESET_MONITOR::~CLASS_IMPORT_PRESET_MONITOR()
{
    // Waits for the workers while the members are still intact.
    Drain(Checking);
    Drain(Preparing);
}

// Runs on a worker and owns its batch. It traces nothing itself: messages travel in the
// candidates, and Take emits them in file order.
CLASS_IMPORT_PRESET_MONITOR::T_CHECKED CLASS_IMPORT_PRESET_MONITOR::Check(CLASS_PRESET_FILE_READER::T_BATCH Batch,
                                                                          double LowestSlot, double HighestSlot)
{
    T_CHECKED Checked;
    QJsonArray Elements;
    if (!CLASS_PRESET_FILE_READER::ParseBatch(Batch, Elements))
        return Checked;
    Checked.Valid = true;
    for (int Element = 0; Element < Elements.size(); ++Element)
    {
        // ParseBatch has made sure there are as many elements as places, so one index serves both;
        // it has also filled in the digest that Prepare later relies on.
        QJsonValue const Value = Elements.at(Element);
        // An element that is no preset is skipped without a trace and takes no row number.
        if (!IsAcceptable(Value))
            continue;
        QJsonObject const Preset = Value.toObject();
        T_CANDIDATE Candidate;
        Candidate.Row.Place = Batch.Places.at(Element);
        // A candidate with a bad slot is kept, though its layers are not examined, so that Take
        // can report it at its turn.
        Candidate.SlotOk = BankSlot(Preset, LowestSlot, HighestSlot, Candidate.Row.BankSlot);
        if (Candidate.SlotOk)
        {
            Candidate.Row.Layers = Complete(Preset, Candidate.Errors);
            QJsonValue const Label = Preset.value(xPEMEM_BANK_LABEL_Desc->GetVarName());
            Candidate.Row.Label = Label.isString() ? Label.toString() : QString();
        }
        Checked.Candidates.append(Candidate);
    }
    return Checked;
}

// Rows past the last one are only counted; the traces of each row come as
// they would from a check in the main thread.
void CLASS_IMPORT_PRESET_MONITOR::Take(T_CHECKED &Checked)
{
    for (T_CANDIDATE &Candidate : Checked.Candidates)
    {
        // Tested before the slot, so past the last row even a candidate with a bad slot is
        // counted. 1003 good presets give 1000 rows and a Beyond of 3.
        if (Found.size() >= LastRow)
        {
            ++Beyond;
            continue;
        }
        // A refused preset uses up no row: the next good one takes the number it would have had.
        if (!Candidate.SlotOk)
        {
            Error(IMPORT_LOCATION, "BankSlot out of range at byte " + QString::number(Candidate.Row.Place.Offset) +
                                       " of the file: that preset is not imported");
            continue;
        }
        for (QString const &Text : Candidate.Errors)
            QvTracesLevelError(Text, 0);
        Found.append(std::move(Candidate.Row));
    }
}

// Each turn takes the finished checks, then stops if the file is done or the time is up, then
// queues one more batch, and waits only when it can queue none.
CLASS_PRESET_FILE_READER::T_STATE CLASS_IMPORT_PRESET_MONITOR::Scan(QElapsedTimer const *Clock)
{
    // Without a clock this returns the same hour, in nanoseconds, at each call, so the time never
    // runs out and MORE is never returned.
    auto Left = [Clock] { return Clock != nullptr ? SliceNs - Clock->nsecsElapsed() : qint64(3600) * 1000000000; };
    double const Lowest = xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->GetMinValue().toDouble();
    double const Highest = xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->GetMaxValue().toDouble();
    for (;;)
    {
        // Only the front is looked at: a later batch that finishes early waits its turn, which
        // keeps the rows in file order.
        while (!Checking.empty() && Ready(Checking.front(), 0))
        {
            T_CHECKED Checked = Checking.front().get();
            Checking.pop_front();
            if (!Checked.Valid)
            {
                // One bad batch condemns the whole file, so the checks queued after it are waited
                // for and dropped.
                Drain(Checking);
                return CLASS_PRESET_FILE_READER::INVALID;
            }
            Take(Checked);
        }
        if (ReadToEnd && Checking.empty())
            return CLASS_PRESET_FILE_READER::END;
        if (Left() <= 0)
            return CLASS_PRESET_FILE_READER::MORE;
        if (!ReadToEnd && int(Checking.size()) < Workers())
        {
            CLASS_PRESET_FILE_READER::T_BATCH Batch;
            CLASS_PRESET_FILE_READER::T_STATE const State = Parsing->NextBatch(Batch);
            if (State == CLASS_PRESET_FILE_READER::INVALID)
            {
                Drain(Checking);
                return State;
            }
            // The last elements arrive with MORE; END comes on a later call, with an empty batch.
            ReadToEnd = State == CLASS_PRESET_FILE_READER::END;
            // An empty array yields MORE with no places, which leaves nothing to check.
            if (!Batch.Places.isEmpty())
                Checking.push_back(OnWorker(*Pool, [Batch = std::move(Batch), Lowest, Highest]() mutable {
                    return Check(std::move(Batch), Lowest, Highest);
                }));
            continue;
        }
        // The queue cannot be empty here: either the file is read and checks remain, or Workers(),
        // at least 1, are under way. The result is picked up at the top of the next turn.
        Ready(Checking.front(), Left());
    }
}

bool CLASS_IMPORT_PRESET_MONITOR::IsFileCompatibleWithPresetFile(QString const &Path)
{
    File.reset();
    Rows.clear();
    // Checks left from an earlier scan must go before the new one starts, or Scan would take their
    // rows as rows of this file.
    Drain(Checking);
    Parsing = std::make_unique<CLASS_PRESET_FILE_READER>();
    ReadToEnd = false;
    Found.clear();
    Beyond = 0;
    // Runs to the end within this call. A refusal leaves File and Rows empty, since both were
    // given up above.
    bool const Accepted = Parsing->Open(Path) && Scan(nullptr) == CLASS_PRESET_FILE_READER::END;
    if (Accepted)
    {
        File = std::move(Parsing);
        Rows = std::move(Found);
    }
    Parsing.reset();
    Found.clear();
    return Accepted;
}

void CLASS_IMPORT_PRESET_MONITOR::SLOT_ParseRequest(CLASS_VARS *const, QStringList const &, int,
                                                    QVariant const &isARequest)
{
    // Setting the request variable to false starts nothing.
    if (isARequest.toBool())
        Ask(PARSE);
}

void CLASS_IMPORT_PRESET_MONITOR::SLOT_PresetApplyRequest(CLASS_VARS *const, QStringList const &, int,
                                                          QVariant const &isARequest)
{
    if (isARequest.toBool())
        Ask(APPLY);
}

void CLASS_IMPORT_PRESET_MONITOR::Begin(int Kind)
{
    if (Kind == PARSE)
    {
        QString const Path = xPEMEM_IMPORT_PATH_Desc->GetString(Source, {});
        Status(IN_PROGRESS);
        // -1 tells ParseSlice that the scan is still going on; from 0 up it counts the rows
        // published.
        Written = -1;
        Drain(Checking);
        ReadToEnd = false;
        Found.clear();
        Beyond = 0;
        Parsing.reset();
        // Returns before File and Rows are reset, so a missing path leaves the last accepted file
        // available to applies.
        if (Path.isEmpty() || !QFileInfo::exists(Path))
            return Finish(ERROR_NO_FILE);
        // From here on the last file is given up, whatever this one holds.
        File.reset();
        Rows.clear();
        Parsing = std::make_unique<CLASS_PRESET_FILE_READER>();
        // Finish drops the reader, and by its absence ParseSlice knows that there is nothing left
        // to do.
        if (!Parsing->Open(Path))
            return Finish(ERROR_INVALID_FILE);
        return;
    }
    // The rows a client gave a target, in row order.
    Work.clear();
    Drain(Preparing);
    Current.reset();
    At = 0;
    Loaded = 0;
    for (int Row = 1; Row <= Rows.size(); ++Row)
    {
        int const Target = xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->GetVarSigned(Source, {Row});
        // 0 means that the row has no target. Row numbers start at 1, so wherever a pair is used
        // its row lies at index Row - 1 of Rows.
        if (Target != 0)
            Work.append({Row, Target});
    }
}

void CLASS_IMPORT_PRESET_MONITOR::Finish(int Value)
{
    Drain(Checking);
    Parsing.reset();
    Found.clear();
    Found.squeeze();
    Written = -1;
    GiveBackMemory();
    // Comes last, so that whoever reacts to the status finds the parse state already cleared and,
    // on success, File and Rows in place.
    Status(Value);
}

bool CLASS_IMPORT_PRESET_MONITOR::Slice(int Kind, QElapsedTimer const &Clock)
{
    return Kind == PARSE ? ParseSlice(Clock) : ApplySlice(Clock);
}

bool CLASS_IMPORT_PRESET_MONITOR::ParseSlice(QElapsedTimer const &Clock)
{
    if (!Parsing)
        return true;
    if (Written < 0)
    {
        CLASS_PRESET_FILE_READER::T_STATE const State = Scan(&Clock);
        if (State == CLASS_PRESET_FILE_READER::INVALID)
        {
            Finish(ERROR_INVALID_FILE);
            return true;
        }
        if (State == CLASS_PRESET_FILE_READER::MORE)
            return false;
        // Earlier rows lose their valid flag only once the whole new file has been scanned and
        // accepted.
        xPEMEM_IMPORT_PRESET_VALID_Desc->ResetVar(Source);
        Written = 0;
    }
    // The first row is written even if the scan has used up the slice; after that the clock
    // decides, and Written remembers where to resume.
    for (; Written < Found.size() && (Written == 0 || Clock.nsecsElapsed() < SliceNs); ++Written)
    {
        T_ROW const &Row = Found.at(Written);
        int const Number = Written + 1;
        if (CLASS_VARS_STRING::IsCleanText(Row.Label))
            xPEMEM_IMPORT_PRESET_LABEL_Desc->SetString(Source, Row.Label, {Number});
        else
            Error(IMPORT_LOCATION, "Wrong value for " + xPEMEM_IMPORT_PRESET_LABEL_Desc->GetVarName());
        xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->SetVarSigned(Source, Row.BankSlot, {Number});
        // Set after the other members of the row, so that a client reacting to it finds the label
        // and slot already written.
        xPEMEM_IMPORT_PRESET_VALID_Desc->SetBool(Source, true, {Number});
    }
    if (Written < Found.size())
        return false;
    if (Beyond > 0)
        Error(IMPORT_LOCATION,
              QString::number(Beyond) + " presets beyond row " + QString::number(LastRow) + " are left out");
    // The reader moves over with its file still open, because the places in Rows are offsets that
    // Load reads from it.
    File = std::move(Parsing);
    Rows = std::move(Found);
    Finish(DONE);
    return true;
}

CLASS_IMPORT_PRESET_MONITOR::T_PREPARED CLASS_IMPORT_PRESET_MONITOR::Prepare(
    QByteArray const &Bytes, CLASS_PRESET_FILE_READER::T_PLACE const &Place, QBitArray const &Layers)
{
    T_PREPARED Prepared;
    Prepared.Preset = CLASS_PRESET_FILE_READER::ParseElement(Bytes, Place);
    // Empty means that the bytes no longer match the parse. No row's preset can itself be empty,
    // since IsAcceptable required its members.
    if (Prepared.Preset.isEmpty())
        return Prepared;
    Prepared.Ok = true;
    Prepared.Categories = Filter(Prepared.Preset, xPEMEM_BANK_FILTER_CATEGORY_Desc);
    Prepared.Families = PRESET_Helpers_GetVarObjAssociateToFilters(Prepared.Categories);
    QJsonObject const LayerObjects = Prepared.Preset.value(LayerKey).toObject();
    // Indexed by layer number; layers that are not kept stay as empty lists.
    Prepared.LayerValues.resize(Layers.size());
    for (int Layer = 0; Layer < Layers.size(); ++Layer)
    {
        if (!Layers.testBit(Layer))
            continue;
        QJsonObject const LayerObject = LayerObjects.value(QString::number(Layer)).toObject();
        QVector<QJsonValue> &Values = Prepared.LayerValues[Layer];
        Values.reserve(Prepared.Families.size() + 1);
        // The order is a contract with ApplySlice: capability at 0, then family n at n + 1, so 3
        // families give 4 values.
        Values << LayerObject.value(xPEMEM_BANK_LAYER_CAPABILITY_Desc->GetVarName());
        for (CLASS_VARS const *Var : Prepared.Families)
            Values << LayerObject.value(Var->GetVarName());
    }
    return Prepared;
}

// Keeps up to Workers() presets in preparation ahead of the one being written. The reads stay in
// this thread because they share the file's single read position; a worker gets copies and touches
// neither File nor Rows.
void CLASS_IMPORT_PRESET_MONITOR::Load()
{
    for (; Loaded < Work.size() && int(Preparing.size()) < Workers(); ++Loaded)
    {
        T_ROW const &Row = Rows.at(Work.at(Loaded).first - 1);
        // Without a file the bytes are empty, fail the size test in ParseElement, and the row is
        // reported as not imported.
        QByteArray Bytes = File ? File->ReadBytes(Row.Place) : QByteArray();
        CLASS_PRESET_FILE_READER::T_PLACE const Place = Row.Place;
        QBitArray const Layers = Row.Layers;
        Preparing.push_back(
            OnWorker(*Pool, [Bytes = std::move(Bytes), Place, Layers] { return Prepare(Bytes, Place, Layers); }));
    }
}

// Current, Layer and At outlive the call, so a preset cut off by the clock resumes at its next
// layer.
bool CLASS_IMPORT_PRESET_MONITOR::ApplySlice(QElapsedTimer const &Clock)
{
    bool Ok = false;
    for (;;)
    {
        if (!Current)
        {
            Load();
            // Load has just had its chance to queue more, so an empty queue means that every pair
            // is done.
            if (Preparing.empty())
            {
                Work.clear();
                GiveBackMemory();
                return true;
            }
            if (!Ready(Preparing.front(), SliceNs - Clock.nsecsElapsed()))
                return false;
            Current = std::make_unique<T_PREPARED>(Preparing.front().get());
            Preparing.pop_front();
            // Taking the front freed a place, so the next preset is prepared while this one is
            // being written.
            Load();
            Layer = 0;
            if (!Current->Ok)
            {
                Error(IMPORT_LOCATION, "Preset file changed since its parse: row " +
                                           QString::number(Work.at(At).first) + " not imported");
                Current.reset();
                ++At;
                continue;
            }
        }
        int const Target = Work.at(At).second;
        QBitArray const &Layers = Rows.at(Work.at(At).first - 1).Layers;
        for (; Layer < Layers.size(); ++Layer)
        {
            // Tested before a layer and never within one: a layer's members are written together,
            // and Layer still names the one to write next.
            if (Clock.nsecsElapsed() >= SliceNs)
                return false;
            if (!Layers.testBit(Layer))
                continue;
            int const Stored = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Target, Layer}, &Ok);
            if (!Ok)
                continue;
            QVector<QJsonValue> const &Values = Current->LayerValues.at(Layer);
            PRESET_Helpers_SetVarFromJsonValue(xPEMEM_BANK_LAYER_CAPABILITY_Desc, Values.at(0), Stored);
            for (int Member = 0; Member < Current->Families.size(); ++Member)
                PRESET_Helpers_SetVarFromJsonValue(Current->Families.at(Member), Values.at(Member + 1), Stored);
        }
        // Values of the slot itself follow those of its layers, and the flag that marks it as set
        // comes last, once the rest is in.
        int const SlotIndex = IDX_PEMEM_BANK_SLOT_Desc->GetLinearIndex({Target}, &Ok);
        if (Ok)
        {
            for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc)})
                PRESET_Helpers_SetVarFromJson(Var, Current->Preset, SlotIndex);
            xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearSetBoolArray(Source, Current->Categories, SlotIndex);
            // Stores the layers found complete, not the file's own filter: if the file lists 0 and
            // 2 but 2 lacked a member, only 0 is marked.
            xPEMEM_BANK_FILTER_LAYER_Desc->LinearSetBoolArray(Source, Layers, SlotIndex);
            xPEMEM_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
        }
        Current.reset();
        ++At;
        if (Clock.nsecsElapsed() >= SliceNs)
            return false;
    }
}

#include "moc_PRESET_ClassImportPresetMonitor.cpp"
