// The external catalogue as built at start-up: its statistics taken from the
// live objects, compared field by field with the project's data file, and the
// per-index default lists.

#include "drxtest.h"
#include "startup_fixture.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItem.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace
{
QList<CLASS_VARS *> Catalogue()
{
    return VAR_EXT_Desc_List.mid(0, VAR_EXT_CATALOGUE_COUNT);
}

QString TypeText(CLASS_VARS const *Var)
{
    return Var->GetVarsItemObj()->GetItemInfo();
}

int MemLevel(CLASS_VARS const *Var)
{
    auto const *Info = dynamic_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(Var->GetMemInfo());
    return Info == nullptr ? 0 : int(Info->GetMemLevel());
}

QVector<QStringList> DataRows()
{
    QVector<QStringList> Rows;
    QFile File(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/external.tsv"));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Rows;
    QTextStream Stream(&File);
    Stream.setCodec("UTF-8");
    Stream.readLine();
    while (!Stream.atEnd())
    {
        QString const Line = Stream.readLine();
        if (!Line.isEmpty())
            Rows.append(Line.split(QLatin1Char('\t')));
    }
    return Rows;
}

template <typename T> QMap<QString, int> CountBy(T Key)
{
    QMap<QString, int> Counts;
    for (CLASS_VARS *Var : Catalogue())
        ++Counts[Key(Var)];
    return Counts;
}
} // namespace

class TestExternalCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        StartUpFixture::Run();
        QCOMPARE(VAR_EXT_Desc_List.size(), VAR_EXT_CATALOGUE_COUNT + 12);
    }

    void identity()
    {
        QList<CLASS_VARS *> const Vars = Catalogue();
        QSet<unsigned int> Ids;
        QSet<QString> Names, Codes;
        for (CLASS_VARS *Var : Vars)
        {
            QVERIFY2(Var->IsValid(), qPrintable(Var->GetVarName()));
            Ids.insert(Var->GetVarID());
            Names.insert(Var->GetVarName());
            Codes.insert(Var->GetCmdStr());
            QCOMPARE(Var->GetCommID(), Var->GetVarID());
            QCOMPARE(Var->GetRespStr(), Var->GetCmdStr());
            QCOMPARE(Var->GetVarType(), QStringLiteral("VAR_TYPE_EXTERNAL"));
            QVERIFY(Var->GetVarSubGroup().isEmpty());
            QVERIFY(Var->GetVarID() >= 10000 && Var->GetVarID() <= 12445);
            QVERIFY((Var->GetFlags() & (VAR_FLAG_READ_EXTERN | VAR_FLAG_RESERVED_7)) ==
                    (VAR_FLAG_READ_EXTERN | VAR_FLAG_RESERVED_7));
            QVERIFY(Var->parent() == nullptr);
        }
        QCOMPARE(Ids.size(), 2195);
        QCOMPARE(Names.size(), 2195);
        QCOMPARE(Codes.size(), 2195);

        QCOMPARE(Vars.first(), static_cast<CLASS_VARS *>(xDEV_PLATFORM_Desc));
        QCOMPARE(Vars.first()->GetVarID(), 10000u);
        QCOMPARE(Vars.first()->GetCmdStr(), QStringLiteral("!"));
        QCOMPARE(Vars.first()->GetFlags(), 0x405EAu);
        QCOMPARE(Vars.last()->GetVarGroup(), QStringLiteral("PRESET_MEMORIES_SHADOW_BANK"));
        QCOMPARE(xDEV_IS_SIMULATED_Desc->GetFlags(), 0x18Fu);
        QCOMPARE(static_cast<CLASS_VARS *>(xDEV_Desc)->GetCmdStr(), QStringLiteral("?"));
        QCOMPARE(static_cast<CLASS_VARS *>(xDIESE_Desc)->GetCmdStr(), QStringLiteral("#"));
        QCOMPARE(static_cast<CLASS_VARS *>(xERROR_Desc)->GetCmdStr(), QStringLiteral("&"));

        // 164 contiguous groups.
        QStringList Groups;
        for (CLASS_VARS *Var : Vars)
            if (Groups.isEmpty() || Groups.last() != Var->GetVarGroup())
                Groups.append(Var->GetVarGroup());
        QCOMPARE(Groups.size(), 164);
        QCOMPARE(QSet<QString>(Groups.begin(), Groups.end()).size(), 164);
        QCOMPARE(Groups.first(), QStringLiteral("SYSTEM"));
        // The screen preset memories come before monitoring, the shadow bank last.
        QVERIFY(Groups.indexOf(QStringLiteral("LAYER_MEMORIES_BANK")) <
                Groups.indexOf(QStringLiteral("MONITORING_PRECONFIG_COMMAND")));
    }

    // Every row's identity and attributes against the project's data file.
    void matchesData()
    {
        QVector<QStringList> const Rows = DataRows();
        QCOMPARE(Rows.size(), 2195);
        QList<CLASS_VARS *> const Vars = Catalogue();
        for (int i = 0; i < Rows.size(); ++i)
        {
            QStringList const &R = Rows[i];
            CLASS_VARS const *Var = Vars[i];
            QString const Where = R[2];
            QVERIFY2(Var->GetVarName() == R[2], qPrintable(Where));
            QVERIFY2(Var->GetVarGroup() == R[1], qPrintable(Where));
            QVERIFY2(Var->GetVarID() == R[3].toUInt(), qPrintable(Where));
            QVERIFY2(Var->GetCmdStr() == R[4], qPrintable(Where));
            QVERIFY2(TypeText(Var) == R[5], qPrintable(Where));
            QVERIFY2((Var->GetIndex() ? Var->GetIndex()->GetName() : QString()) == R[6], qPrintable(Where));
            QVERIFY2(Var->GetFlags() == R[14].toUInt(nullptr, 16), qPrintable(Where));
            QVERIFY2(MemLevel(Var) == R[15].toInt(), qPrintable(Where));
            QVERIFY2(Var->GetExportCategory() == R[20], qPrintable(Where));
            QVERIFY2(Var->GetVarRevision() == R[21].toUInt(), qPrintable(Where));
            QVERIFY2(Var->GetVerVar() == R[22].toUInt(), qPrintable(Where));
            QVERIFY2(Var->HasCache() == (R[23] == QLatin1String("1")), qPrintable(Where));
            QVERIFY2((Var->GetEnum() ? Var->GetEnum()->GetName() : QString()) == R[7], qPrintable(Where));
            if (!R[8].isEmpty())
            {
                int const Count = R[8].startsWith(QLatin1String("DIM_"))
                                      ? DIM_HashTable.value(R[8])->GetNumberOfValues()
                                      : ENUM_HashTable.value(R[8])->GetCount();
                QVERIFY2(Var->GetItemArrayCount() == Count, qPrintable(Where));
            }
            QString const Default = R[12];
            if (R[8].isEmpty() && Default != QLatin1String("list") && Default != QLatin1String("none"))
            {
                QVariant const Live = Var->LinearGetDefaultValue(0);
                if (R[5] == QLatin1String("STRING"))
                    QVERIFY2(Live.toString() == Default, qPrintable(Where));
                else if (R[5] == QLatin1String("BOOL"))
                    QVERIFY2(Live.toBool() == (Default == QLatin1String("true")), qPrintable(Where));
                else
                    QVERIFY2(Live.toDouble() == Default.toDouble(), qPrintable(Where));
            }
            if (!R[9].isEmpty())
            {
                QVERIFY2(Var->GetMinValue().toDouble() == R[9].toDouble(),
                         qPrintable(Where + " " + Var->GetMinValue().toString()));
                QVERIFY2(Var->GetMaxValue().toDouble() == R[10].toDouble(), qPrintable(Where));
            }
        }
    }

    void classesAndTypes()
    {
        QMap<QString, int> const Texts = CountBy([](CLASS_VARS *V) { return TypeText(V); });
        // xSETMEM_LUMA_REFERENCE holds the live luma reference's 0..1023 as a WORD.
        QMap<QString, int> const Expected{{"BYTE", 793},     {"WORD", 369},   {"SWORD", 48},    {"SDWORD", 1},
                                          {"DWORD", 123},    {"BOOL", 485},   {"STRING", 147},  {"FLOAT", 32},
                                          {"MAP_ENUM", 136}, {"TAB_BOOL", 4}, {"TAB_BYTE", 42}, {"TAB_WORD", 15}};
        QCOMPARE(Texts, Expected);
        QMap<QString, int> const Classes =
            CountBy([](CLASS_VARS *V) { return CLASS_VARS::GetTypeText(V->GetItemType()); });
        QCOMPARE(Classes.value(CLASS_VARS::GetTypeText(CLASS_VARS::SIGNED)), 793 + 369 + 48 + 1);
        QCOMPARE(Classes.value(CLASS_VARS::GetTypeText(CLASS_VARS::BOOL_ARRAY)), 140);
        QCOMPARE(Classes.value(CLASS_VARS::GetTypeText(CLASS_VARS::VARIANT_ARRAY)), 15);

        int Indexed = 0, BitField = 0;
        QSet<QString> Indexes;
        for (CLASS_VARS *Var : Catalogue())
        {
            if (Var->GetIndex() != nullptr)
            {
                ++Indexed;
                Indexes.insert(Var->GetIndex()->GetName());
            }
            if (auto *Array = dynamic_cast<CLASS_VARS_BOOL_ARRAY *>(Var))
                BitField += Array->TransmitAsBitField() ? 1 : 0;
            if (auto *Variant = dynamic_cast<CLASS_VARS_VARIANT_ARRAY *>(Var))
            {
                QCOMPARE(Variant->GetItemCharCount(), static_cast<unsigned short>(1));
                QCOMPARE(int(Variant->GetBaseItemType()), 3);
            }
        }
        QCOMPARE(Indexed, 1782);
        QCOMPARE(Indexes.size(), 100);
        QCOMPARE(BitField, 62);
        QCOMPARE(xERROR_LAST_Desc->GetItemArrayCount(), DIM_ERROR_LAST_Desc->GetNumberOfValues());
        QCOMPARE(xDBG_DATA_IDX_Desc->GetMaxLinearIndex() + 1, 402653208);
    }

    void flagBits()
    {
        QMap<int, int> const Expected{{0, 2015}, {1, 2193}, {2, 1217}, {3, 2195},  {4, 903}, {5, 820},
                                      {6, 526},  {7, 2195}, {8, 2192}, {10, 1563}, {11, 10}, {12, 27},
                                      {17, 223}, {18, 820}, {19, 124}, {21, 124},  {22, 10}, {25, 65}};
        QMap<int, int> Counts;
        QSet<unsigned int> Words;
        QMap<unsigned int, int> PerWord;
        for (CLASS_VARS *Var : Catalogue())
        {
            Words.insert(Var->GetFlags());
            ++PerWord[Var->GetFlags()];
            for (int Bit = 0; Bit < 32; ++Bit)
                if (Var->GetFlags() & (1u << Bit))
                    ++Counts[Bit];
            QVERIFY((Var->GetFlags() & (VAR_FLAG_LOG_INFO | VAR_FLAG_LOG_ERROR)) !=
                    (VAR_FLAG_LOG_INFO | VAR_FLAG_LOG_ERROR));
        }
        // A requested stop or reboot is no error: its changes go to the info trace.
        QCOMPARE(xSHUTDOWN_REQUEST_Desc->GetFlags() & (VAR_FLAG_LOG_INFO | VAR_FLAG_LOG_ERROR), VAR_FLAG_LOG_INFO);
        QCOMPARE(xSHUTDOWN_STATUS_Desc->GetFlags() & (VAR_FLAG_LOG_INFO | VAR_FLAG_LOG_ERROR), VAR_FLAG_LOG_INFO);
        QCOMPARE(Counts, Expected);
        QCOMPARE(Words.size(), 104);
        QCOMPARE(PerWord.value(0x18F), 418);
        QCOMPARE(PerWord.value(0x405EB), 302);
        QCOMPARE(PerWord.value(0x58F), 270);
        QCOMPARE(PerWord.value(0x59B), 205);
        QCOMPARE(PerWord.value(0x405BB), 132);
        QCOMPARE(xDBG_PROFILING_Desc->GetFlags() & VAR_FLAG_READ_INTERNAL, 0u);
    }

    void persistence()
    {
        QMap<QString, int> const Levels = CountBy([](CLASS_VARS *V) { return QString::number(MemLevel(V)); });
        QCOMPARE(Levels.value("1"), 691);
        QCOMPARE(Levels.value("4"), 20);
        QCOMPARE(Levels.value("6"), 69);
        QCOMPARE(Levels.value("0"), 2195 - 780);

        QSet<CLASS_ABSTRACT_VARSMEM_INFO *> Infos;
        for (CLASS_VARS *Var : Catalogue())
        {
            if (Var->GetMemInfo() != nullptr)
                Infos.insert(Var->GetMemInfo());
            if (MemLevel(Var) == 6)
                QVERIFY2(Var->GetVarName().startsWith("xPE_") || Var->GetVarName() == "xSCREENAUXGROUP_STATUS",
                         qPrintable(Var->GetVarName()));
            if (Var->GetExportCategory() == QLatin1String("LUT_BANK"))
                QCOMPARE(MemLevel(Var), 0);
        }
        QCOMPARE(Infos.size(), 780); // one description per stored row
        int Protected = 0;
        for (CLASS_ABSTRACT_VARSMEM_INFO *Info : Infos)
            Protected += Info->IsProtected() ? 1 : 0;
        QCOMPARE(Protected, 20);
        auto const *Six = static_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(xPE_POSH_Desc->GetMemInfo());
        QCOMPARE(Six->GetSaveInterval(), 2000u);
        QVERIFY(Six->GetWaitIdleBeforeSave());
        auto const *One = static_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(xPEMEM_AUTOSCALE_Desc->GetMemInfo());
        QCOMPARE(int(One->GetMemLevel()), 1);
        QCOMPARE(One->GetSaveInterval(), 300u);
        QCOMPARE(MemLevel(xDEV_LABEL_Desc), 4);
        QCOMPARE(MemLevel(xRTC_TIME_ZONE_Desc), 4);
    }

    void categoriesAndRevisions()
    {
        QMap<QString, int> const Cats = CountBy([](CLASS_VARS *V) { return V->GetExportCategory(); });
        QMap<QString, int> const Expected{
            {"NONE", 1414},         {"PRESET_BANK", 232},  {"OUTPUT", 174},   {"INPUT", 83}, {"GENERAL", 63},
            {"MULTIVIEWER", 41},    {"DEVICE_INFO", 40},   {"LUT_BANK", 32},  {"STILL", 28}, {"CUSTOM_FORMAT_BANK", 19},
            {"COMM_INTERFACE", 18}, {"HDR_INFO_BANK", 16}, {"MTVW_BANK", 13}, {"GPO", 6},    {"FRONTPANEL", 5},
            {"INPUT_EDID", 4},      {"EDID_BANK", 4},      {"AUDIO", 3}};
        QCOMPARE(Cats, Expected);

        QStringList NoCache, Rev2;
        QMap<unsigned int, int> Versions;
        for (CLASS_VARS *Var : Catalogue())
        {
            if (!Var->HasCache())
                NoCache << Var->GetVarName();
            if (Var->GetVarRevision() == 2)
                Rev2 << Var->GetVarName();
            ++Versions[Var->GetVerVar()];
        }
        NoCache.sort();
        Rev2.sort();
        QCOMPARE(NoCache, (QStringList{"xDBG_AND_IDX", "xDBG_DATA_IDX", "xDBG_OR_IDX", "xDBG_PROFILING"}));
        QCOMPARE(Rev2, (QStringList{"xTEMP_CARD_SENSOR", "xTEMP_CARD_SENSOR_ALARM", "xTEMP_DEVICE_ALARM",
                                    "xTEMP_EXTERNAL_SENSOR"}));
        QCOMPARE(Versions.value(2), 28);
        QCOMPARE(Versions.value(3), 7);
    }

    void scalarDefaults()
    {
        QCOMPARE(xSIG_CURRENT_FORMAT_NAME_Desc->LinearGetDefaultValue(0).toString(), QStringLiteral("NO SIGNAL"));
        QCOMPARE(xDEV_PLATFORM_Desc->LinearGetDefaultValue(0).toInt(), 1280);
        for (CLASS_VARS *Var :
             {static_cast<CLASS_VARS *>(xDBG_DATA_IDX_Desc), static_cast<CLASS_VARS *>(xDBG_OR_IDX_Desc),
              static_cast<CLASS_VARS *>(xDBG_AND_IDX_Desc)})
            QVERIFY2(!Var->HasADefaultValue(), qPrintable(Var->GetVarName()));
        QMap<int, int> Lengths;
        for (CLASS_VARS *Var : Catalogue())
            if (TypeText(Var) == QLatin1String("STRING"))
                ++Lengths[Var->GetItemSize()];
        QMap<int, int> const Expected{{7, 5},   {16, 41}, {17, 2},  {30, 4},  {31, 14},
                                      {32, 24}, {199, 2}, {240, 2}, {254, 53}};
        QCOMPARE(Lengths, Expected);
    }

    void listDefaults_data()
    {
        QTest::addColumn<CLASS_VARS *>("var");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        auto Add = [](char const *Tag, CLASS_VARS *Var, int Length, int Index, int Value) {
            QTest::newRow(Tag) << Var << Length << Index << Value;
        };
        CLASS_VARS *Audio = xAUDIO_TRANSMITTER_CHANNEL_SOURCE_Desc;
        Add("audio 0", Audio, 272, 0, 257);
        Add("audio 185", Audio, 272, 185, 304);
        Add("audio 194", Audio, 272, 194, 9);
        Add("audio 271", Audio, 272, 271, 0);
        Add("grid X 51", xSOFTEDGE_GRID_CURVE_POINT_X_Desc, 1728, 51, 640);
        Add("grid X 50", xSOFTEDGE_GRID_CURVE_POINT_X_Desc, 1728, 50, 538);
        Add("slice Y 287", xSOFTEDGE_SLICE_CURVE_POINT_Y_Desc, 288, 287, 764);
        Add("colour 75", xLAYER_COLOR_PREVIEW_FRAME_Desc, 387, 75, 227);
        Add("colour 76", xLAYER_COLOR_PREVIEW_FRAME_Desc, 387, 76, 31);
        Add("colour 77", xLAYER_COLOR_PREVIEW_FRAME_Desc, 387, 77, 29);
        Add("colour 384", xLAYER_COLOR_PREVIEW_FRAME_Desc, 387, 384, 162);
        Add("colour 386", xLAYER_COLOR_PREVIEW_FRAME_Desc, 387, 386, 147);
        Add("widget 23 h", xMTVW_WIDGET_POSH_Desc, 128, 23, 1600);
        Add("widget 23 v", xMTVW_WIDGET_POSV_Desc, 128, 23, 810);
        Add("widget 23 on", xMTVW_WIDGET_ENABLE_Desc, 128, 23, 1);
        Add("widget 24 off", xMTVW_WIDGET_ENABLE_Desc, 128, 24, 0);
        Add("widget 64 on", xMTVW_WIDGET_ENABLE_Desc, 128, 64, 1);
        Add("screengroup 47", xSCREEN_SCREENGROUP_Desc, 48, 47, 47);
        Add("status screengroup 5", xSCREEN_STATUS_SCREENGROUP_Desc, 48, 5, 5);
    }

    void listDefaults()
    {
        QFETCH(CLASS_VARS *, var);
        QFETCH(int, length);
        QFETCH(int, index);
        QFETCH(int, value);
        QVERIFY(var->IsValid());
        QVERIFY(var->HasMultipleDefaultValues());
        QCOMPARE(var->GetMaxLinearIndex() + 1, length);
        QCOMPARE(var->LinearGetDefaultValue(index).toInt(), value);
    }

    void everyListRowHasItsList()
    {
        // Rows with a default function get per-index defaults from it too.
        QStringList Lists;
        int FromFunction = 0;
        QList<CLASS_VARS *> const Vars = Catalogue();
        for (int i = 0; i < Vars.size(); ++i)
        {
            if (!Vars.at(i)->HasMultipleDefaultValues())
                continue;
            if (VarExt_CallbackNames(i).Def != nullptr)
                ++FromFunction;
            else
                Lists << Vars.at(i)->GetVarName();
        }
        QCOMPARE(Lists.size(), 15);
        QCOMPARE(FromFunction, 27);
    }

    void callbackNamesKept()
    {
        int Get = 0, Set = 0, Init = 0, Def = 0;
        for (int i = 0; i < VAR_EXT_CATALOGUE_COUNT; ++i)
        {
            VAR_EXT_CALLBACK_NAMES const Names = VarExt_CallbackNames(i);
            Get += Names.Get != nullptr;
            Set += Names.Set != nullptr;
            Init += Names.Init != nullptr;
            Def += Names.Def != nullptr;
        }
        QCOMPARE(Get, 5);
        QCOMPARE(Set, 215);
        QCOMPARE(Init, 22);
        QCOMPARE(Def, 27);
        QCOMPARE(QString::fromLatin1(VarExt_CallbackNames(1904).Set),
                 QStringLiteral("VAR_EXT_SET_STARTUP_MEM_SCREEN_MODE"));
        QVERIFY(VarExt_CallbackNames(-1).Set == nullptr);
    }
};

DRX_TEST(TestExternalCatalogue)
#include "tst_external_catalogue.moc"
