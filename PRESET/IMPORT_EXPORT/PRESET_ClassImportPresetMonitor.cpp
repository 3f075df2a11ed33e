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
#include <QMap>

#include <sys/stat.h>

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

// Larger files are refused unread; the largest export is about 520 MiB.
constexpr qint64 LargestFile = qint64(1) << 30;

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

int BankSlot(QJsonObject const &Preset)
{
    return PRESET_Helpers_GetSignedFromJson(Preset.value(BankSlotKey), nullptr);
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

CLASS_IMPORT_PRESET_MONITOR::CLASS_IMPORT_PRESET_MONITOR(QObject *Parent) : QObject(Parent)
{
    connect(xPEMEM_IMPORT_PARSE_REQ_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_ParseRequest, Qt::QueuedConnection);
    connect(xPEMEM_IMPORT_APPLY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_IMPORT_PRESET_MONITOR::SLOT_PresetApplyRequest, Qt::QueuedConnection);
}

CLASS_IMPORT_PRESET_MONITOR::~CLASS_IMPORT_PRESET_MONITOR() = default;

bool CLASS_IMPORT_PRESET_MONITOR::IsFileCompatibleWithPresetFile(QString const &Path)
{
    Presets = QJsonArray();
    // Only a regular file is opened: a FIFO or a device would block the
    // main thread or never end.
    struct stat Info;
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
        Info.st_size > LargestFile)
        return false;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray const Data = File.readAll();
    File.close();
    QJsonParseError Result;
    QJsonDocument const Document = QJsonDocument::fromJson(Data, &Result);
    if (Result.error != QJsonParseError::NoError || !Document.isArray())
        return false;
    Presets = Document.array();
    return true;
}

void CLASS_IMPORT_PRESET_MONITOR::SLOT_ParseRequest(CLASS_VARS *const, QStringList const &, int,
                                                    QVariant const &isARequest)
{
    if (!isARequest.toBool())
        return;
    QString const Path = xPEMEM_IMPORT_PATH_Desc->GetString(Source, {});
    Status(IN_PROGRESS);
    if (Path.isEmpty() || !QFileInfo::exists(Path))
        return Status(ERROR_NO_FILE);
    if (!IsFileCompatibleWithPresetFile(Path))
        return Status(ERROR_INVALID_FILE);

    xPEMEM_IMPORT_PRESET_VALID_Desc->ResetVar(Source);
    CompleteLayers.clear();
    int Row = 1;
    for (QJsonValue const &Element : Presets)
    {
        if (!IsAcceptable(Element))
            continue;
        QJsonObject const Preset = Element.toObject();
        QBitArray const Layers = Complete(Preset);
        QJsonValue const Label = Preset.value(xPEMEM_BANK_LABEL_Desc->GetVarName());
        QString const Text = Label.isString() ? Label.toString() : QString();
        if (PRESET_Helpers_IsCleanText(Text))
            xPEMEM_IMPORT_PRESET_LABEL_Desc->SetString(Source, Text, {Row});
        else
            Error(IMPORT_LOCATION, "Wrong value for " + xPEMEM_IMPORT_PRESET_LABEL_Desc->GetVarName());
        xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->SetVarSigned(Source, BankSlot(Preset), {Row});
        xPEMEM_IMPORT_PRESET_VALID_Desc->SetBool(Source, true, {Row});
        CompleteLayers.insert(BankSlot(Preset), Layers);
        ++Row;
    }
    Status(DONE);
}

void CLASS_IMPORT_PRESET_MONITOR::SLOT_PresetApplyRequest(CLASS_VARS *const, QStringList const &, int,
                                                          QVariant const &isARequest)
{
    if (!isARequest.toBool() || Presets.isEmpty())
        return;
    // File bank slot -> target bank slot, from the rows of the last parse.
    QMap<int, int> Targets;
    for (int Row = 1; Row <= CompleteLayers.size(); ++Row)
    {
        int const Target = xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->GetVarSigned(Source, {Row});
        if (Target != 0)
            Targets.insert(xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc->GetVarSigned(Source, {Row}), Target);
    }

    for (QJsonValue const &Element : Presets)
    {
        QJsonObject const Preset = Element.toObject();
        if (!Element.isObject() || !Preset.contains(BankSlotKey) || !Targets.contains(BankSlot(Preset)))
            continue;
        int const FileSlot = BankSlot(Preset);
        int const Target = Targets.value(FileSlot);
        QBitArray const Layers = CompleteLayers.value(FileSlot, ENUM_LAYER_Desc->GetAllFalseBitArray());
        QBitArray const Categories = Filter(Preset, xPEMEM_BANK_FILTER_CATEGORY_Desc);
        QList<CLASS_VARS *> const Families = PRESET_Helpers_GetVarObjAssociateToFilters(Categories);
        QJsonObject const LayerObjects = Preset.value(LayerKey).toObject();
        bool Ok = false;
        for (int Layer = 0; Layer < Layers.size(); ++Layer)
        {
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
        if (!Ok)
            continue;
        for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
                                static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
                                static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc),
                                static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc)})
            PRESET_Helpers_SetVarFromJson(Var, Preset, SlotIndex);
        xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearSetBoolArray(Source, Categories, SlotIndex);
        xPEMEM_BANK_FILTER_LAYER_Desc->LinearSetBoolArray(Source, Layers, SlotIndex);
        xPEMEM_BANK_WAS_SETTED_Desc->LinearSetBool(Source, true, SlotIndex);
    }
}
