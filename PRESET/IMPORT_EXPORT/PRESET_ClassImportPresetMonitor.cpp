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

#include <cmath>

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

enum
{
    PARSE = 1,
    APPLY = 2
};

// Import rows are numbered 1 to this.
constexpr int LastRow = 1000;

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
    return PRESET_Helpers_GetBoolArrayFromJson(Preset.value(Var->GetVarName()), Var->GetEnum());
}

// The preset's "BankSlot": a number must be a whole one within the rows'
// slots (false otherwise); anything else reads as 0.
bool BankSlot(QJsonObject const &Preset, int &Slot)
{
    QJsonValue const Value = Preset.value(BankSlotKey);
    Slot = 0;
    if (!Value.isDouble())
        return true;
    double const Number = Value.toDouble();
    if (Number != std::trunc(Number) || Number < xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->GetMinValue().toDouble() ||
        Number > xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->GetMaxValue().toDouble())
        return false;
    Slot = static_cast<int>(Number);
    return true;
}

// The layers of a preset's layer filter that hold every member its category
// filter asks for; each missing part traced.
QBitArray Complete(QJsonObject const &Preset)
{
    QBitArray const Layers = Filter(Preset, xPEMEM_BANK_FILTER_LAYER_Desc);
    QBitArray const Categories = Filter(Preset, xPEMEM_BANK_FILTER_CATEGORY_Desc);
    QJsonObject const LayerObjects = Preset.value(LayerKey).toObject();
    QBitArray Result = ENUM_LAYER_Desc->GetAllFalseBitArray();
    for (int Layer = 0; Layer < Layers.size(); ++Layer)
    {
        if (!Layers.testBit(Layer))
            continue;
        QString const Key = QString::number(Layer);
        if (!LayerObjects.contains(Key))
        {
            Error(IMPORT_LOCATION, "Preset do not contain layer " + Key + " but is indicated as if. ");
            continue;
        }
        QJsonObject const LayerObject = LayerObjects.value(Key).toObject();
        if (!LayerObject.contains(xPEMEM_BANK_LAYER_CAPABILITY_Desc->GetVarName()))
        {
            Error(IMPORT_LOCATION, "Capability layer is not full for " + Key);
            continue;
        }
        bool Full = true;
        for (int Category = 0; Category < Categories.size(); ++Category)
        {
            if (!Categories.testBit(Category))
                continue;
            bool CategoryFull = true;
            for (CLASS_VARS const *Var : PRESET_Helpers_GetVarObjAssociateToFilter(Category))
                CategoryFull = CategoryFull && LayerObject.contains(Var->GetVarName());
            if (!CategoryFull)
            {
                Error(IMPORT_LOCATION, "Categorie " + ENUM_PEMEM_CATEGORY_Desc->GetLiteralValue(Category) +
                                           " is not full for " + Key);
                Full = false;
            }
        }
        if (Full && Layer < Result.size())
            Result.setBit(Layer);
    }
    return Result;
}
}

CLASS_IMPORT_PRESET_MONITOR::CLASS_IMPORT_PRESET_MONITOR(QObject *Parent) : CLASS_PRESET_SLICED_WORK(Parent)
{
    connect(xPEMEM_IMPORT_PARSE_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_ParseRequest, Qt::QueuedConnection);
    connect(xPEMEM_IMPORT_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_PresetApplyRequest, Qt::QueuedConnection);
}

CLASS_IMPORT_PRESET_MONITOR::~CLASS_IMPORT_PRESET_MONITOR() = default;

CLASS_PRESET_FILE_READER::T_STATE CLASS_IMPORT_PRESET_MONITOR::Scan(QElapsedTimer const *Clock)
{
    QJsonArray Elements;
    QVector<CLASS_PRESET_FILE_READER::T_PLACE> Places;
    for (;;)
    {
        CLASS_PRESET_FILE_READER::T_STATE const State = Parsing->Next(Elements, Places);
        if (State == CLASS_PRESET_FILE_READER::INVALID)
            return State;
        for (int Element = 0; Element < Elements.size(); ++Element)
        {
            if (!IsAcceptable(Elements.at(Element)))
                continue;
            if (Found.size() >= LastRow)
            {
                ++Beyond;
                continue;
            }
            QJsonObject const Preset = Elements.at(Element).toObject();
            T_ROW Row;
            Row.Place = Places.at(Element);
            if (!BankSlot(Preset, Row.BankSlot))
            {
                Error(IMPORT_LOCATION, "BankSlot out of range at byte " + QString::number(Row.Place.Offset) +
                                           " of the file: that preset is not imported");
                continue;
            }
            Row.Layers = Complete(Preset);
            QJsonValue const Label = Preset.value(xPEMEM_BANK_LABEL_Desc->GetVarName());
            Row.Label = Label.isString() ? Label.toString() : QString();
            Found.append(Row);
        }
        if (State == CLASS_PRESET_FILE_READER::END || (Clock != nullptr && Clock->nsecsElapsed() >= SliceNs))
            return State;
    }
}

bool CLASS_IMPORT_PRESET_MONITOR::IsFileCompatibleWithPresetFile(QString const &Path)
{
    File.reset();
    Rows.clear();
    Parsing = std::make_unique<CLASS_PRESET_FILE_READER>();
    Found.clear();
    Beyond = 0;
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
        Written = -1;
        Found.clear();
        Beyond = 0;
        Parsing.reset();
        if (Path.isEmpty() || !QFileInfo::exists(Path))
            return Finish(ERROR_NO_FILE);
        // From here on the last file is given up, whatever this one holds.
        File.reset();
        Rows.clear();
        Parsing = std::make_unique<CLASS_PRESET_FILE_READER>();
        if (!Parsing->Open(Path))
            return Finish(ERROR_INVALID_FILE);
        return;
    }
    // The rows a client gave a target, in row order.
    Work.clear();
    At = 0;
    Preset = QJsonObject();
    for (int Row = 1; Row <= Rows.size(); ++Row)
    {
        int const Target = xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->GetVarSigned(Source, {Row});
        if (Target != 0)
            Work.append({Row, Target});
    }
}

void CLASS_IMPORT_PRESET_MONITOR::Finish(int Value)
{
    Parsing.reset();
    Found.clear();
    Found.squeeze();
    Written = -1;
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
        xPEMEM_IMPORT_PRESET_VALID_Desc->ResetVar(Source);
        Written = 0;
    }
    for (; Written < Found.size() && (Written == 0 || Clock.nsecsElapsed() < SliceNs); ++Written)
    {
        T_ROW const &Row = Found.at(Written);
        int const Number = Written + 1;
        if (PRESET_Helpers_IsCleanText(Row.Label))
            xPEMEM_IMPORT_PRESET_LABEL_Desc->SetString(Source, Row.Label, {Number});
        else
            Error(IMPORT_LOCATION, "Wrong value for " + xPEMEM_IMPORT_PRESET_LABEL_Desc->GetVarName());
        xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->SetVarSigned(Source, Row.BankSlot, {Number});
        xPEMEM_IMPORT_PRESET_VALID_Desc->SetBool(Source, true, {Number});
    }
    if (Written < Found.size())
        return false;
    if (Beyond > 0)
        Error(IMPORT_LOCATION, QString::number(Beyond) + " presets beyond row " + QString::number(LastRow) +
                                   " are left out");
    File = std::move(Parsing);
    Rows = std::move(Found);
    Finish(DONE);
    return true;
}

bool CLASS_IMPORT_PRESET_MONITOR::ApplySlice(QElapsedTimer const &Clock)
{
    bool Ok = false;
    do
    {
        if (At >= Work.size())
        {
            Work.clear();
            Preset = QJsonObject();
            LayerObjects = QJsonObject();
            return true;
        }
        int const RowNumber = Work.at(At).first;
        int const Target = Work.at(At).second;
        T_ROW const &Row = Rows.at(RowNumber - 1);
        if (Preset.isEmpty())
        {
            Preset = File ? File->ReadBack(Row.Place) : QJsonObject();
            if (Preset.isEmpty())
            {
                Error(IMPORT_LOCATION, "Preset file changed since its parse: row " + QString::number(RowNumber) +
                                           " not imported");
                ++At;
                continue;
            }
            Categories = Filter(Preset, xPEMEM_BANK_FILTER_CATEGORY_Desc);
            Families = PRESET_Helpers_GetVarObjAssociateToFilters(Categories);
            LayerObjects = Preset.value(LayerKey).toObject();
            Layer = 0;
        }
        QBitArray const &Layers = Row.Layers;
        for (; Layer < Layers.size(); ++Layer)
        {
            if (Clock.nsecsElapsed() >= SliceNs)
                return false;
            if (!Layers.testBit(Layer))
                continue;
            int const Stored = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Target, Layer}, &Ok);
            if (!Ok)
                continue;
            QJsonObject const LayerObject = LayerObjects.value(QString::number(Layer)).toObject();
            PRESET_Helpers_SetVarFromJson(xPEMEM_BANK_LAYER_CAPABILITY_Desc, LayerObject, Stored);
            for (CLASS_VARS *Var : Families)
                PRESET_Helpers_SetVarFromJson(Var, LayerObject, Stored);
        }
        int const SlotIndex = IDX_PEMEM_BANK_SLOT_Desc->GetLinearIndex({Target}, &Ok);
        if (Ok)
        {
            for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc),
                                    static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc)})
                PRESET_Helpers_SetVarFromJson(Var, Preset, SlotIndex);
            xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearSetBoolArray(Source, Categories, SlotIndex);
            xPEMEM_BANK_FILTER_LAYER_Desc->LinearSetBoolArray(Source, Layers, SlotIndex);
            xPEMEM_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
        }
        Preset = QJsonObject();
        LayerObjects = QJsonObject();
        ++At;
    } while (Clock.nsecsElapsed() < SliceNs);
    return false;
}
