/*
 * Brings a process-wide set of catalogue variables back to a known state for the preset tests and
 * gives them short calls to write, request and read those variables. Reset() has to run first,
 * since it builds the catalogue that Vars() searches and creates the managers that answer the
 * requests. The managers and the variable list then stay for the life of the process.
 * PresetDocument() works from the bank variables alone, through the object-based JSON helpers,
 * which gives the tests a reference to compare an export with.
 */
#include "preset_fixture.h"

#include <QTest>

#include "PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers.h"
#include "PRESET/PRESET_Init.h"
#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace
{
// Groups whose variables the presets read or write, live presets first so
// that the identity variables are reset after the set callbacks ran.
QStringList const Groups{"PRESET",
                         "PRESET_MEMORIES_BANK",
                         "PRESET_MEMORIES_SHADOW_BANK",
                         "PRESET_MEMORIES_CONTROL",
                         "MASTER_PRESET_MEMORIES_BANK",
                         "MASTER_PRESET_MEMORIES_CONTROL",
                         "SCREENAUXGROUP_CONTROL",
                         "SCREENAUXGROUP_STATUS",
                         "SCREEN_CONTROL",
                         "SCREEN_STATUS",
                         "SCREENLAYER_STATUS",
                         "STARTUP_MEMORY",
                         "PRESET_ID",
                         "MASTER_PRESET_ID",
                         "LAYER_MEMORIES_BANK",
                         "LAYER_MEMORIES_CONTROL",
                         "MULTIVIEWER_PRESET_BANK",
                         "MULTIVIEWER_PRESET_CONTROL",
                         "MULTIVIEWER_WIDGET",
                         "MULTIVIEWER_WIDGET_STATUS",
                         "MONITORING_STATUS",
                         "PRESET_MEMORIES_EXPORT",
                         "PRESET_MEMORIES_IMPORT"};

// Requests: a reset to their default true would be served as a request.
QSet<QString> const Requests{
    "xPEMEM_SAVE",       "xPEMEM_RECALL",           "xPEMEM_BANK_ERASE",     "xPEMEM_BANK_ERASE_ALL",
    "xMASTERMEM_SAVE",   "xMASTERMEM_RECALL",       "xMASTERMEM_BANK_ERASE", "xMASTERMEM_BANK_ERASE_ALL",
    "xLAYERMEM_SAVE",    "xLAYERMEM_RECALL",        "xLAYERMEM_BANK_ERASE",  "xLAYERMEM_BANK_ERASE_ALL",
    "xMTVW_BANK_SAVE",   "xMTVW_BANK_RECALL",       "xMTVW_BANK_ERASE",      "xMTVW_BANK_ERASE_ALL",
    "xPEMEM_EXPORT_REQ", "xPEMEM_IMPORT_PARSE_REQ", "xPEMEM_IMPORT_APPLY"};
}

QList<CLASS_VARS *> const &PresetFixture::Vars()
{
    // Filled on the first call that finds matching variables and reused afterwards, so callers can
    // keep the reference. The group loop is the outer one because the list must follow the order
    // of Groups, which the order of the catalogue need not match.
    static QList<CLASS_VARS *> List;
    if (List.isEmpty())
        for (QString const &Group : Groups)
            for (CLASS_VARS *Var : VAR_EXT_Desc_List)
                if (Var->GetVarGroup() == Group && !Requests.contains(Var->GetVarName()))
                    List << Var;
    return List;
}

void PresetFixture::Reset()
{
    // Has to come before Vars(), which searches the catalogue built here.
    ScreenFixture::Catalogue();
    static bool Created = false;
    if (!Created)
    {
        // The flag outlives the call, so the managers are created once however many tests reset. A
        // QCoreApplication must exist by the first Reset(), as its instance is dereferenced here.
        Created = true;
        PRESETMEMORY_Init(*QCoreApplication::instance());
    }
    // Messages traced while the defaults are written back are taken and dropped on the next line,
    // so that a test's own TakeErrors() starts from an empty list.
    ScreenFixture::Reset(Vars());
    ScreenFixture::TakeErrors();
}

int PresetFixture::StoredEntries(QList<CLASS_VARS *> const &List)
{
    // Counts entries, not variables: one variable that differs from its default at three indexes
    // adds 3.
    int Count = 0;
    for (CLASS_VARS *Var : List)
        Count += Var->GetAllLinearIndexDifferentsFromDefault(QString()).size();
    return Count;
}

QList<CLASS_VARS *> PresetFixture::BankLayerVars()
{
    QList<CLASS_VARS *> List;
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        List << PresetModel_FamilyVars()[Family].Bank;
    return List << xPEMEM_BANK_LAYER_CAPABILITY_Desc;
}

QList<CLASS_VARS *> PresetFixture::ShadowLayerVars()
{
    QList<CLASS_VARS *> List;
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        List << PresetModel_FamilyVars()[Family].Shadow;
    return List << xPEMEM_SHADOW_BANK_LAYER_CAPABILITY_Desc;
}

void PresetFixture::Request(CLASS_VARS *Var, std::vector<int> const &Index)
{
    // On return the queued handlers have run, but work they passed to other threads may still be
    // going on, which is why Parse() also polls a status.
    Var->Set(VAR_EVT_SRC_EXTERN, true, Index);
    ScreenFixture::Settle();
}

void PresetFixture::Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
{
    ScreenFixture::Set(Var, Index, Value);
}

QVariant PresetFixture::Get(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return ScreenFixture::Get(Var, Index);
}

void PresetFixture::Parse(QString const &Path)
{
    // The path goes first because the request acts on the path stored at that moment. A timeout
    // fails the test but returns only from Parse(), so callers still check ParseStatus()
    // themselves.
    Set(xPEMEM_IMPORT_PATH_Desc, {}, Path);
    Request(xPEMEM_IMPORT_PARSE_REQ_Desc, {});
    // The file is checked on worker threads: done once the status leaves 1 (in progress).
    QTRY_VERIFY_WITH_TIMEOUT(ParseStatus() != 1, 120000);
}

int PresetFixture::ParseStatus()
{
    // The tests meet 1 while parsing, 2 for an accepted file, 3 when nothing is at the path and 4
    // for something that is not a preset array.
    return Get(xPEMEM_IMPORT_PARSE_STATUS_Desc, {}).toInt();
}

QBitArray PresetFixture::All(int Size)
{
    return QBitArray(Size, true);
}

QBitArray PresetFixture::Only(int Size, QList<int> const &Bits)
{
    // Bits count from 0 and must be below Size; an empty list leaves every bit clear. Only(5, {0,
    // 2}) gives 1, 0, 1, 0, 0.
    QBitArray Result(Size);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

namespace
{
QJsonObject SlotDocument(int Slot)
{
    QStringList const &Source = VAR_EVT_SRC_INTERNAL;
    bool Ok = false;
    // Slots count from 1 and linear indexes from 0, so slot 3 is at 2. Slot must lie within the
    // slot dimension, which the loop in PresetDocument() ensures.
    int const SlotIndex = IDX_PEMEM_BANK_SLOT_Desc->GetLinearIndex({Slot}, &Ok);
    QBitArray Layers;
    QBitArray Categories;
    xPEMEM_BANK_FILTER_LAYER_Desc->LinearGetBoolArray(Source, SlotIndex, Layers);
    xPEMEM_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArray(Source, SlotIndex, Categories);
    // The slot's category filter decides which variables each of its layers gets; the capability
    // is written whatever the filter says.
    QList<CLASS_VARS *> const Families = PRESET_Helpers_GetVarObjAssociateToFilters(Categories);

    QJsonObject LayerObjects;
    for (int Layer = 0; Layer < Layers.size(); ++Layer)
    {
        if (!Layers.testBit(Layer))
            continue;
        int const Stored = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Slot, Layer}, &Ok);
        if (!Ok)
            continue;
        QJsonObject LayerObject;
        PRESET_Helpers_CreateVarJson(xPEMEM_BANK_LAYER_CAPABILITY_Desc, Stored, LayerObject);
        for (CLASS_VARS *Var : Families)
            PRESET_Helpers_CreateVarJson(Var, Stored, LayerObject);
        // QJsonObject keeps its keys sorted as text, so "12" comes before "2" and the order of
        // insertion has no effect on the written bytes.
        LayerObjects.insert(QString::number(Layer), LayerObject);
    }

    QJsonObject Object;
    Object.insert(QStringLiteral("Layer"), LayerObjects);
    Object.insert(QStringLiteral("BankSlot"), Slot);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from the different variable classes.
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_CATEGORY_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_FILTER_LAYER_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_WIDTH_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_SCREEN_HEIGHT_Desc),
          static_cast<CLASS_VARS *>(xPEMEM_BANK_DURATION_Desc), static_cast<CLASS_VARS *>(xPEMEM_BANK_LABEL_Desc)})
        PRESET_Helpers_CreateVarJson(Var, SlotIndex, Object);
    return Object;
}
}

QByteArray PresetFixture::PresetDocument(QBitArray const &Selection)
{
    QJsonArray Array;
    for (int Slot = DIM_PEMEM_BANK_SLOT_Desc->GetMinValue(); Slot <= DIM_PEMEM_BANK_SLOT_Desc->GetMaxValue(); ++Slot)
    {
        // The size test comes before testBit(), so slots beyond a short selection count as not
        // selected. A selected slot that was never saved is skipped too, and if no slot is left
        // the document is an empty array.
        if (Slot - 1 >= Selection.size() || !Selection.testBit(Slot - 1) ||
            !xPEMEM_BANK_WAS_SETTED_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Slot}))
            continue;
        Array.append(SlotDocument(Slot));
    }
    return QJsonDocument(Array).toJson(QJsonDocument::Indented);
}
