/*
 * Compares the built internal catalogue with its data file and with fixed totals. The row test
 * walks both in parallel and checks the attributes of each variable; the others count classes,
 * flags, defaults and indexes over the whole list, so that a row added, lost or altered shows up
 * even if the data file changed along with the code. A few variables are also checked by hand for
 * limits, default values, array sizes and initial colours. The tests read without writing, which
 * is why default values can be expected here.
 */
#include "drxtest.h"

#include "internal_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItem.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QMap>
#include <QSet>

class TestInternalCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InternalFixture::Build();
        // Shows that the catalogue comes into being through the explicit build and not during
        // static initialisation.
        QVERIFY(InternalFixture::WasEmptyBeforeBuild());
    }

    void countsFirstAndLast()
    {
        // The constant and the list length are separate values, so both are pinned; adding a
        // variable means updating the totals in this file as well.
        QCOMPARE(VAR_INTERNAL_ROW_COUNT, 364);
        QCOMPARE(VAR_INTERNAL_Desc_List.size(), 364);
        CLASS_VARS *First = VAR_INTERNAL_Desc_List.first();
        // List entry and typed global must be the same object. The cast gives QCOMPARE two
        // operands of one type.
        QCOMPARE(First, static_cast<CLASS_VARS *>(nVARSYNC_MOC_READY_Desc));
        QCOMPARE(First->GetVarName(), QStringLiteral("nVARSYNC_MOC_READY"));
        QCOMPARE(First->GetVarID(), 5113u);
        QCOMPARE(First->GetCmdStr(), QStringLiteral("nSvmo"));
        QCOMPARE(VAR_INTERNAL_Desc_List.last(), static_cast<CLASS_VARS *>(nPROCESSING_MODE_Desc));
        QCOMPARE(VAR_INTERNAL_Desc_List.last()->GetVarName(), QStringLiteral("nPROCESSING_MODE"));
    }

    // Every variable matches its data row, position by position.
    void rowsInCatalogueOrder()
    {
        QVector<QStringList> const Rows = InternalFixture::Rows();
        // Has to come before the loop, which uses one position for both lists and would otherwise
        // run past the shorter one.
        QCOMPARE(Rows.size(), VAR_INTERNAL_Desc_List.size());
        // Columns are found by header name, so their order in the file is free. A missing name
        // gives -1, which is no valid position for Row.at().
        int const Name = InternalFixture::Column("name"), Id = InternalFixture::Column("id"),
                  Code = InternalFixture::Column("code"), Group = InternalFixture::Column("group"),
                  Flags = InternalFixture::Column("flags"), Index = InternalFixture::Column("index"),
                  Version = InternalFixture::Column("version"), Type = InternalFixture::Column("class_var_type"),
                  Enum = InternalFixture::Column("enum");
        for (int i = 0; i < Rows.size(); ++i)
        {
            CLASS_VARS *Var = VAR_INTERNAL_Desc_List.at(i);
            QStringList const &Row = Rows.at(i);
            // Names the variable in the failure text of the QVERIFY2 checks. It is kept in a local
            // because constData() points into it.
            QByteArray const Where = Row.at(Name).toUtf8();
            QVERIFY2(Var != nullptr && Var->IsValid(), Where.constData());
            QCOMPARE(Var->GetVarName(), Row.at(Name));
            QCOMPARE(Var->GetVarID(), Row.at(Id).toUInt());
            // The communication id has no column of its own, as it equals the variable id.
            QCOMPARE(Var->GetCommID(), Var->GetVarID());
            // Command and response share one code, so a single column covers both.
            QCOMPARE(Var->GetCmdStr(), Row.at(Code));
            QCOMPARE(Var->GetRespStr(), Row.at(Code));
            QCOMPARE(Var->GetVarGroup(), Row.at(Group));
            QVERIFY(Var->GetVarSubGroup().isEmpty());
            QCOMPARE(Var->GetVarType(), QStringLiteral("VAR_TYPE_INTERNAL"));
            // Flags are written in hexadecimal in the data, unlike the ids and versions, which are
            // decimal.
            QCOMPARE(Var->GetFlags(), Row.at(Flags).toUInt(nullptr, 16));
            QCOMPARE(Var->GetVarRevision(), 1u);
            QCOMPARE(Var->GetVerVar(), Row.at(Version).toUInt());
            QCOMPARE(Var->GetExportCategory(), QStringLiteral("NONE"));
            QVERIFY2(Var->GetMemInfo() == nullptr, Where.constData());
            QVERIFY2(Var->HasCache(), Where.constData());
            // An empty cell marks a variable without an index, whose pointer must be null;
            // otherwise the name must lead to the very same index object.
            QCOMPARE(Var->GetIndex(), Row.at(Index).isEmpty() ? nullptr : IDX_HashTable.value(Row.at(Index)));
            if (!Row.at(Enum).isEmpty())
                QCOMPARE(Var->GetEnum(), ENUM_HashTable.value(Row.at(Enum)));
            else
                QVERIFY2(Var->GetEnum() == nullptr, Where.constData());
            QCOMPARE(Var->GetVarsItemObj()->GetItemInfo(), Row.at(Type));
        }
    }

    void uniqueNamesCodesAndIds()
    {
        // Duplicates collapse in a set, so a size equal to the list length proves that each value
        // occurs once.
        QSet<QString> Names, Codes;
        QSet<unsigned int> Ids;
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        {
            Names.insert(Var->GetVarName());
            Codes.insert(Var->GetCmdStr());
            Ids.insert(Var->GetVarID());
            // The range spans 412 ids for 364 variables, so gaps are allowed. A new variable needs
            // a free id within it, or the bounds must move.
            QVERIFY(Var->GetVarID() >= 5013 && Var->GetVarID() <= 5424);
            QVERIFY(Var->GetCmdStr().startsWith('n'));
            // The leading n counts towards the length: nSvmo has 5 characters.
            QVERIFY(Var->GetCmdStr().size() == 4 || Var->GetCmdStr().size() == 5);
        }
        QCOMPARE(Names.size(), 364);
        QCOMPARE(Codes.size(), 364);
        QCOMPARE(Ids.size(), 364);
    }

    void classesAndDefaults()
    {
        QMap<int, int> ByClass;
        int NoDefault = 0, Scalars = 0;
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        {
            // A class not seen before starts at 0 in the map.
            ++ByClass[Var->GetItemType()];
            if (!Var->HasADefaultValue())
                ++NoDefault;
            if (Var->GetIndex() == nullptr)
                ++Scalars;
        }
        // The six class counts add up to 364, so no variable can belong to another class
        // unnoticed.
        QCOMPARE(ByClass.value(CLASS_VARS::BOOL), 92);
        QCOMPARE(ByClass.value(CLASS_VARS::SIGNED), 204);
        QCOMPARE(ByClass.value(CLASS_VARS::UNSIGNED), 40);
        QCOMPARE(ByClass.value(CLASS_VARS::STRING), 12);
        QCOMPARE(ByClass.value(CLASS_VARS::BOOL_ARRAY), 9);
        QCOMPARE(ByClass.value(CLASS_VARS::BYTE_ARRAY), 7);
        QCOMPARE(NoDefault, 6);
        // The other 288 variables have an index and hold more than one position's worth of
        // addressing.
        QCOMPARE(Scalars, 76);

        QVERIFY(!nVARSYNC_MOC_READY_Desc->HasADefaultValue());
        // Without a default the variable still reads as false.
        QCOMPARE(nVARSYNC_MOC_READY_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        // Reads the default, which holds as long as no test in this class writes the variable
        // before.
        QCOMPARE(nLAN_SYNC_NETMASK_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0), 24);
        QCOMPARE(nLAN_SYNC_NETMASK_Desc->GetVarSignedMinValue(), 8);
        QCOMPARE(nLAN_SYNC_NETMASK_Desc->GetVarSignedMaxValue(), 32);
        QCOMPARE(nTEMP_PC_Desc->GetVarSignedMinValue(), -32768);
        QCOMPARE(nTEMP_PC_Desc->GetVarSignedMaxValue(), 32767);
        QCOMPARE(nTIMER_CURRENTTIME_TIME_OFFSET_Desc->GetVarSignedMinValue(), -43200);
        QCOMPARE(nTIMER_CURRENTTIME_TIME_OFFSET_Desc->GetVarSignedMaxValue(), 43200);
        // Positions other than 0 are read here to show that the default reaches further into an
        // indexed variable.
        QCOMPARE(nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 3), true);
        // The NDI slot starts at 1, the same value a discovery request sets.
        QCOMPARE(nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 7), 1);
        // The casts give the braced list a single element type, which the range-based for needs.
        for (CLASS_VARS *HdrMode :
             {static_cast<CLASS_VARS *>(nIN_PLUG_HDR_MODE_Desc), static_cast<CLASS_VARS *>(nOUT_HDR_MODE_Desc),
              static_cast<CLASS_VARS *>(nSTILL_SLOT_HDR_MODE_Desc)})
            QCOMPARE(HdrMode->GetVerVar(), 2u);
    }

    void flagBitsAndStartUpList()
    {
        // Gets an entry for a bit when some variable sets it. The comparison with Expected
        // therefore also fails when a bit turns up that is not listed there, such as 3 or 4.
        QMap<int, int> PerBit;
        int StartUp = 0;
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        {
            unsigned int const Flags = Var->GetFlags();
            // For 0x401A7 this counts bits 0, 1, 2, 5, 7, 8 and 18. The unsigned 1u keeps the
            // shift to bit 31 well defined.
            for (int Bit = 0; Bit < 32; ++Bit)
                if (Flags & (1u << Bit))
                    ++PerBit[Bit];
            // Both flags have to be set, hence the comparison with the full mask instead of a test
            // for non-zero. A default is required too, and one variable is left out by name.
            if ((Flags & (VAR_FLAG_MOC | VAR_FLAG_WRITE_INTERNAL)) == (VAR_FLAG_MOC | VAR_FLAG_WRITE_INTERNAL) &&
                Var->HasADefaultValue() && Var->GetVarName() != QLatin1String("nVARSCOM_FLOWCTRL_REQ"))
                ++StartUp;
        }
        // Bits 1, 7 and 8 are set in all 364 variables; bit 0 is clear in 48.
        QMap<int, int> const Expected{{0, 316},  {1, 364}, {2, 304}, {5, 320}, {6, 65},  {7, 364}, {8, 364},
                                      {18, 320}, {19, 17}, {20, 9},  {21, 17}, {22, 10}, {23, 9},  {24, 2}};
        QCOMPARE(PerBit, Expected);
        QCOMPARE(StartUp, 257);
    }

    void arraySizesFromObjects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bitField");
        QTest::newRow("ipv4") << "nLAN_SYNC_NETWORK" << 4 << false;
        QTest::newRow("mac") << "nLAN_SYNC_MAC_ADDRESS" << 6 << false;
        QTest::newRow("card type") << "nSERIAL_CARD_TYPE" << 31 << false;
        QTest::newRow("version") << "nOUT_PLUG_SKARFEN_VERSION" << 4 << false;
        QTest::newRow("screen") << "nIN_IS_ON_SCREEN_PROGRAM" << 24 << true;
        QTest::newRow("aux") << "nIN_IS_ON_AUX_PREVIEW" << 24 << true;
        QTest::newRow("lut") << "nSTILL_SLOT_LUT_TYPE" << 4 << true;
        QTest::newRow("bloc") << "nFILE_SEND_BLOC_TO_SEND" << 32 << false;
        QTest::newRow("fpga") << "nFILE_PCIE_FPGA_TO_SEND" << 32 << false;
    }

    void arraySizesFromObjects()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, bitField);
        CLASS_VARS *Var = InternalFixture::Var(name);
        QVERIFY(Var != nullptr);
        // The expected size is the number of elements in one item, not the number of index
        // positions.
        QCOMPARE(Var->GetItemArrayCount(), size);
        // The cast gives null for other classes. Those have no bit field form, so their data row
        // must say false.
        if (auto *Bits = qobject_cast<CLASS_VARS_BOOL_ARRAY *>(Var))
            QCOMPARE(Bits->TransmitAsBitField(), bitField);
        else
            QVERIFY(!bitField);
    }

    void callbackBindings()
    {
        // Only nMTVW_COLOR has an init callback; InitVar has given it its colours.
        int WithInit = 0;
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
            WithInit += Var->HasInitFct() ? 1 : 0;
        // A second init callback added to the catalogue makes this total fail.
        QCOMPARE(WithInit, 1);
        QVERIFY(nMTVW_COLOR_Desc->HasInitFct());
        QString Colour;
        nMTVW_COLOR_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 0, Colour);
        QCOMPARE(Colour, QStringLiteral("595959"));
        // The colours at positions 0 and 18 are those that VarInt_MtvwColorOfPart() gives for
        // parts 0 and 18.
        nMTVW_COLOR_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 18, Colour);
        QCOMPARE(Colour, QStringLiteral("0070c0"));
        nMTVW_COLOR_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 6, Colour);
        QCOMPARE(Colour, QStringLiteral("7f7f7f"));
        nMTVW_COLOR_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 23, Colour);
        QCOMPARE(Colour, QStringLiteral("7f7f7f"));
        nMTVW_COLOR_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, 1, Colour);
        QCOMPARE(Colour, QStringLiteral("FF0000"));
    }
};

DRX_TEST(TestInternalCatalogue)
#include "tst_internal_catalogue.moc"
