/*
 * Checks the built public catalogue, VAR_PUBLIC_Desc_List, against fixed numbers and against the
 * project's data rows. initTestCase builds the list once, and the other cases walk that same
 * process-wide list, by position or by tallies that must add up to 1017 entries. Two lookup
 * helpers turn the text cells of a row into the type values a variable reports, and Count groups
 * the list by a chosen key. Qt Test runs the slots in declaration order, so a case that switches
 * public access on or causes error traces has to undo that before the next one starts.
 */
#include "drxtest.h"
#include "public_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/CATALOGUE_PublicDesc.h"

#include <QRegularExpression>
#include <QSet>

#include <map>

using PublicFixture::Find;
using PublicFixture::Rows;

namespace
{
// Turns a class_var_type cell into the QMetaType id that GetType() should report. TAB_BOOL and
// MAP_ENUM both give QBitArray, so the id alone cannot tell them apart. An unknown name gives -1,
// which equals none of the listed ids, so a new type name in the data needs an entry here.
int MetaTypeOf(QString const &TypeName)
{
    static QHash<QString, int> const Types{{"BYTE", QMetaType::UChar},
                                           {"WORD", QMetaType::UShort},
                                           {"SWORD", QMetaType::Short},
                                           {"DWORD", QMetaType::UInt},
                                           {"BOOL", QMetaType::Bool},
                                           {"STRING", QMetaType::QString},
                                           {"FLOAT", QMetaType::Float},
                                           {"TAB_BOOL", QMetaType::QBitArray},
                                           {"MAP_ENUM", QMetaType::QBitArray},
                                           {"TAB_BYTE", QMetaType::QByteArray},
                                           {"TAB_WORD", QMetaType::QVariantList}};
    return Types.value(TypeName, -1);
}

// Turns a class cell into the T_TYPE that GetItemType() should report. A class that is not in the
// table gives INVALID, so rowsMatchData fails for a variable that has a real item type.
CLASS_VARS::T_TYPE ItemTypeOf(QString const &Class)
{
    static QHash<QString, CLASS_VARS::T_TYPE> const Types{{"SIGNED", CLASS_VARS::SIGNED},
                                                          {"UNSIGNED", CLASS_VARS::UNSIGNED},
                                                          {"BOOL", CLASS_VARS::BOOL},
                                                          {"STRING", CLASS_VARS::STRING},
                                                          {"FLOAT", CLASS_VARS::FLOAT},
                                                          {"BOOL_ARRAY", CLASS_VARS::BOOL_ARRAY},
                                                          {"BYTE_ARRAY", CLASS_VARS::BYTE_ARRAY},
                                                          {"VARIANT_ARRAY", CLASS_VARS::VARIANT_ARRAY}};
    return Types.value(Class, CLASS_VARS::INVALID);
}

// Tallies the catalogue by whatever Key returns. Callers name K explicitly, as in
// Count<QString>(...), because it cannot be deduced from a lambda passed for a std::function. The
// map lets a whole tally be compared with an expected one in a single check, where an extra key
// fails just like a wrong number.
template <typename K> std::map<K, int> Count(std::function<K(CLASS_VARS const *)> const &Key)
{
    std::map<K, int> Result;
    for (CLASS_VARS const *Var : VAR_PUBLIC_Desc_List)
        ++Result[Key(Var)];
    return Result;
}
} // namespace

class TestPublicCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PublicFixture::Build();
        QCOMPARE(Rows().size(), 1017);
    }

    void listInCatalogueOrder()
    {
        // Looks at the state recorded before Build() ran, so anything that filled the list
        // earlier, such as static initialisation, fails here.
        QVERIFY(PublicFixture::WasEmptyBeforeBuild());
        QCOMPARE(VAR_PUBLIC_Desc_List.size(), 1017);
        QCOMPARE(VAR_PUBLIC_Desc_List.first()->GetVarName(), QString("uDEV_PLATFORM"));
        QCOMPARE(VAR_PUBLIC_Desc_List.first()->GetVarID(), 702u);
        QCOMPARE(VAR_PUBLIC_Desc_List.last()->GetVarName(), QString("uIN_PLUG_IP_NDI_VIDEO_BUFFER"));
        QCOMPARE(VAR_PUBLIC_Desc_List.last()->GetVarID(), 1245u);
        QCOMPARE(VAR_PUBLIC_Desc_List[1015]->GetVarID(), 1244u);
        // Entries are the objects of their globals, at their catalogue positions.
        QCOMPARE(VAR_PUBLIC_Desc_List[0], static_cast<CLASS_VARS *>(uDEV_PLATFORM_Desc));
        // Positions count from 0. The comparison is by address, so a second object with the same
        // name and id would not pass.
        QCOMPARE(VAR_PUBLIC_Desc_List[66], static_cast<CLASS_VARS *>(uPE_INPUTNUM_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[134], static_cast<CLASS_VARS *>(uLAYER_ID_OPACITY_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[150], static_cast<CLASS_VARS *>(uSCREENAUXGROUP_TBAR_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[156], static_cast<CLASS_VARS *>(uPREPROCESSING_CELL_ENABLE_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[159], static_cast<CLASS_VARS *>(uCELL_ENABLE_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[174], static_cast<CLASS_VARS *>(uSCALER_ENABLE_LINK_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[184], static_cast<CLASS_VARS *>(uSCALERWALL_ENABLE_LINK_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[189], static_cast<CLASS_VARS *>(uPIPE_IS_VALID_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[197], static_cast<CLASS_VARS *>(uSCREEN_STATUS_MODE_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[215], static_cast<CLASS_VARS *>(uSCREEN_STATUS_FRC_LEVEL_Desc));
        QCOMPARE(VAR_PUBLIC_Desc_List[1016], static_cast<CLASS_VARS *>(uIN_PLUG_IP_NDI_VIDEO_BUFFER_Desc));
        QCOMPARE(uPE_CROP_MASK_TOP_Desc->GetVarID(), 1054u);
        // A second call changes nothing.
        QList<CLASS_VARS *> const Before = VAR_PUBLIC_Desc_List;
        // Before holds the pointers, so a rerun that appended entries, reordered them or replaced
        // the objects would show up as a difference.
        VarPub_Init();
        QCOMPARE(VAR_PUBLIC_Desc_List, Before);
        QCOMPARE(VAR_PUBLIC_Desc_List[0], static_cast<CLASS_VARS *>(uDEV_PLATFORM_Desc));
    }

    // Every variable against its row of the project's data.
    void rowsMatchData()
    {
        // Equal sizes are needed before the loop, since one Position indexes both containers.
        QCOMPARE(VAR_PUBLIC_Desc_List.size(), Rows().size());
        for (int Position = 0; Position < Rows().size(); ++Position)
        {
            QHash<QString, QString> const &R = Rows()[Position];
            CLASS_VARS *Var = VAR_PUBLIC_Desc_List[Position];
            QString const Where = R["name"] + " at " + QString::number(Position + 1);
            QVERIFY2(Var->IsValid(), qPrintable(Where));
            QCOMPARE(Var->GetVarName(), R["name"]);
            QCOMPARE(Var->GetVarID(), R["id"].toUInt());
            QCOMPARE(Var->GetCommID(), Var->GetVarID());
            QCOMPARE(Var->GetVarType(), QString("VAR_TYPE_PUBLIC"));
            QCOMPARE(Var->GetVarGroup(), R["group"]);
            QVERIFY(Var->GetVarSubGroup().isEmpty());
            QCOMPARE(Var->GetCmdStr(), R["code"]);
            QCOMPARE(Var->GetRespStr(), Var->GetCmdStr());
            // The flags cell is hexadecimal text: "401E1" becomes 0x401E1. Parsed as decimal it
            // would not convert and would give 0.
            QCOMPARE(Var->GetFlags(), R["flags"].toUInt(nullptr, 16));
            QCOMPARE(Var->GetVarRevision(), R["revision"].toUInt());
            QCOMPARE(Var->GetVerVar(), R["version"].toUInt());
            QCOMPARE(Var->GetExportCategory(), QString("NONE"));
            QVERIFY(Var->GetMemInfo() == nullptr);
            QVERIFY2(!Var->HasInitFct(), qPrintable(Where));
            // A variable without an index or enum gives a null QString, which compares equal to an
            // empty cell.
            QCOMPARE(Var->GetIndex() ? Var->GetIndex()->GetName() : QString(), R["index"]);
            QCOMPARE(Var->GetEnum() ? Var->GetEnum()->GetName() : QString(), R["enum"]);
            QCOMPARE(Var->GetItemType(), ItemTypeOf(R["class"]));
            QVERIFY2(Var->GetType() == MetaTypeOf(R["class_var_type"]), qPrintable(Where));
            QCOMPARE(Var->HasCache(), R["has_cache"] == "1");
            QString const Class = R["class"];
            if (Class.endsWith("_ARRAY"))
                QVERIFY2(Var->GetItemArrayCount() == R["size"].toInt(), qPrintable(Where));
            if (Class == "SIGNED" || Class == "UNSIGNED" || Class == "FLOAT")
            {
                // A double holds any 32-bit integer exactly. QCOMPARE on doubles tolerates a
                // relative error of about 1e-12, too small to hide a difference of 1 even near
                // 4294967295.
                QCOMPARE(Var->GetMinValue().toDouble(), R["min"].toDouble());
                QCOMPARE(Var->GetMaxValue().toDouble(), R["max"].toDouble());
            }
            if (Class == "VARIANT_ARRAY")
            {
                // For these arrays the limits also have to carry the right variant type; a
                // limit_type cell other than "uint" stands for int. long long then holds the
                // values of both types without a sign change.
                int const Limit = R["limit_type"] == "uint" ? QMetaType::UInt : QMetaType::Int;
                QCOMPARE(int(Var->GetMinValue().userType()), Limit);
                QCOMPARE(Var->GetMinValue().toLongLong(), R["min"].toLongLong());
                QCOMPARE(Var->GetMaxValue().toLongLong(), R["max"].toLongLong());
            }
            // The default cell is a keyword or a literal, and the keywords are tested first so
            // that "none" or "list" is not parsed as a number. For "list" only the presence of
            // several defaults is checked; defaultLists compares the values of three variables.
            // Bit arrays get their check in the next case.
            QString const Default = R["default"];
            if (Default == "none")
                QVERIFY2(!Var->HasADefaultValue(), qPrintable(Where));
            else if (Default == "list")
                QVERIFY2(Var->HasMultipleDefaultValues(), qPrintable(Where));
            else if (Class == "SIGNED" || Class == "UNSIGNED" || Class == "FLOAT")
                QCOMPARE(Var->LinearGetDefaultValue(0).toDouble(), Default.toDouble());
            else if (Class == "BOOL")
                QCOMPARE(Var->LinearGetDefaultValue(0).toBool(), Default == "true");
            else if (Class == "STRING")
                QCOMPARE(Var->LinearGetDefaultValue(0).toString(), QString());
        }
    }

    void arraysTakeTheirSizesFromTheFoundations()
    {
        // The size is pinned twice, as the number 4 and as the dimension's own value, so a change
        // of the dimension is noticed even when the array follows it.
        QCOMPARE(uERROR_LAST_Desc->GetItemArrayCount(), 4);
        QCOMPARE(uERROR_LAST_Desc->GetItemArrayCount(), DIM_ERROR_LAST_Desc->GetNumberOfValues());
        QCOMPARE(uCRITICAL_EVENT_LOG_Desc->GetItemArrayCount(), 256);
        for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
        {
            if (Var->GetItemType() == CLASS_VARS::BOOL_ARRAY)
            {
                auto *Bits = static_cast<CLASS_VARS_BOOL_ARRAY *>(Var);
                // A bit array with an enum is a map with one bit per enum entry, so its size has
                // to follow the enum's count.
                bool const Map = Var->GetType() == QMetaType::QBitArray && Var->GetEnum() != nullptr;
                if (Map)
                    QCOMPARE(Bits->GetItemArrayCount(), Var->GetEnum()->GetCount());
                QVERIFY(Bits->LinearGetDefaultValue(0).value<QBitArray>().count(true) == 0);
            }
        }
    }

    // Each value is looked up before it is inserted, so the first duplicate stops the case and the
    // message shows the variable or code concerned.
    void uniqueIdentifiers()
    {
        QSet<unsigned int> Ids;
        QSet<QString> Names, Codes;
        static QRegularExpression const CodeShape("^u[A-Za-z]{4}$");
        std::map<QString, int> Shapes;
        for (CLASS_VARS const *Var : VAR_PUBLIC_Desc_List)
        {
            QVERIFY2(!Ids.contains(Var->GetVarID()), qPrintable(Var->GetVarName()));
            QVERIFY2(!Names.contains(Var->GetVarName()), qPrintable(Var->GetVarName()));
            QVERIFY2(!Codes.contains(Var->GetCmdStr()), qPrintable(Var->GetCmdStr()));
            QVERIFY(Var->GetVarName().startsWith('u'));
            QVERIFY2(CodeShape.match(Var->GetCmdStr()).hasMatch(), qPrintable(Var->GetCmdStr()));
            QVERIFY(Var->GetVarID() >= 2 && Var->GetVarID() <= 1245);
            Ids << Var->GetVarID();
            Names << Var->GetVarName();
            Codes << Var->GetCmdStr();
            // Shape keeps just the letter case after the leading 'u': "uIspd" gives "Aaaa" and
            // "uISpd" gives "AAaa".
            QString Shape;
            for (QChar C : Var->GetCmdStr().mid(1))
                Shape += C.isUpper() ? 'A' : 'a';
            ++Shapes[Shape];
        }
        QCOMPARE(Ids.size(), 1017);
        // Ids lie between 2 and 1245, which is 1244 possible numbers; 1017 are taken, so 227 are
        // gaps, 3 among them.
        QCOMPARE(1244 - Ids.size(), 227);
        QVERIFY(!Ids.contains(3));
        QVERIFY(Ids.contains(2));
        // Codes that differ in letter case only are different variables.
        QVERIFY(Codes.contains("uIspd") && Codes.contains("uISpd"));
        QVERIFY(Codes.contains("uIspr") && Codes.contains("uISpr"));
        // 826 + 181 + 6 + 4 = 1017, so these four shapes cover the whole list.
        QCOMPARE(Shapes["AAaa"], 826);
        QCOMPARE(Shapes["Aaaa"], 181);
        QCOMPARE(Shapes["aaaa"], 6);
        QCOMPARE(Shapes["aAaa"], 4);
        // Counts neighbours whose ids follow on directly, such as 1244 and 1245 at the end: 569 of
        // the 1016 pairs. Moving an entry can change this number even though the set of ids stays
        // the same.
        int Steps = 0;
        for (int I = 1; I < VAR_PUBLIC_Desc_List.size(); ++I)
            Steps += VAR_PUBLIC_Desc_List[I]->GetVarID() == VAR_PUBLIC_Desc_List[I - 1]->GetVarID() + 1;
        QCOMPARE(Steps, 569);
    }

    void counts()
    {
        // The key joins item type and meta type, since SIGNED alone occurs with three of them:
        // UChar, UShort and Short.
        auto const Types = Count<QString>([](CLASS_VARS const *V) {
            return QString::number(V->GetItemType()) + "/" + QString::number(V->GetType());
        });
        // Gives 0 for a pair that does not occur, so the comparison fails with numbers instead of
        // reading past the end of the map.
        auto Of = [&](CLASS_VARS::T_TYPE Class, int Meta) {
            auto It = Types.find(QString::number(Class) + "/" + QString::number(Meta));
            return It == Types.end() ? 0 : It->second;
        };
        // The ten numbers add up to 1017, so no other pairing of class and type exists in the
        // list.
        QCOMPARE(Of(CLASS_VARS::SIGNED, QMetaType::UChar), 366);
        QCOMPARE(Of(CLASS_VARS::SIGNED, QMetaType::UShort), 212);
        QCOMPARE(Of(CLASS_VARS::SIGNED, QMetaType::Short), 17);
        QCOMPARE(Of(CLASS_VARS::UNSIGNED, QMetaType::UInt), 89);
        QCOMPARE(Of(CLASS_VARS::BOOL, QMetaType::Bool), 223);
        QCOMPARE(Of(CLASS_VARS::STRING, QMetaType::QString), 37);
        QCOMPARE(Of(CLASS_VARS::FLOAT, QMetaType::Float), 8);
        QCOMPARE(Of(CLASS_VARS::BOOL_ARRAY, QMetaType::QBitArray), 34);
        QCOMPARE(Of(CLASS_VARS::BYTE_ARRAY, QMetaType::QByteArray), 25);
        QCOMPARE(Of(CLASS_VARS::VARIANT_ARRAY, QMetaType::QVariantList), 6);

        auto const Flags = Count<unsigned int>([](CLASS_VARS const *V) { return V->GetFlags(); });
        // These seven flag words account for all 1017 entries. The whole map is compared, so an
        // eighth combination fails here too.
        std::map<unsigned int, int> const ExpectedFlags{{0x401E1, 615}, {0x401A1, 341}, {0x401E0, 40}, {0x401A0, 7},
                                                        {0x180, 6},     {0x400E0, 4},   {0x181, 4}};
        QCOMPARE(Flags, ExpectedFlags);
        std::map<int, int> Bits;
        for (CLASS_VARS const *Var : VAR_PUBLIC_Desc_List)
            for (int Bit = 0; Bit < 32; ++Bit)
                if (Var->GetFlags() & (1u << Bit))
                    ++Bits[Bit];
        // Bit 0 is set in 0x401E1, 0x401A1 and 0x181: 615 + 341 + 4 = 960.
        QCOMPARE(Bits[0], 960);
        // Bit 5 is clear only in 0x180 and 0x181: 1017 - 6 - 4 = 1007.
        QCOMPARE(Bits[5], 1007);

        auto const Versions = Count<QString>(
            [](CLASS_VARS const *V) { return QString("%1,%2").arg(V->GetVarRevision()).arg(V->GetVerVar()); });
        std::map<QString, int> const ExpectedVersions{{"1,1", 1003}, {"1,3", 6}, {"1,2", 5}, {"2,1", 3}};
        QCOMPARE(Versions, ExpectedVersions);

        QStringList NoCache;
        QStringList Groups;
        for (CLASS_VARS const *Var : VAR_PUBLIC_Desc_List)
        {
            if (!Var->HasCache())
                NoCache << Var->GetVarName();
            // A name is added only when the group changes, and it must not be in the list yet, so
            // each group has to be one unbroken run. The order A, A, B, A would fail on the last
            // entry.
            if (Groups.isEmpty() || Groups.last() != Var->GetVarGroup())
            {
                QVERIFY2(!Groups.contains(Var->GetVarGroup()), qPrintable(Var->GetVarGroup()));
                Groups << Var->GetVarGroup();
            }
        }
        QCOMPARE(NoCache, (QStringList{"uDBG_DATA_IDX", "uDBG_OR_IDX", "uDBG_AND_IDX", "uDBG_PROFILING",
                                       "uDBG_PROFILING_ENABLE"}));
        QCOMPARE(Groups.size(), 83);
        QCOMPARE(Groups.first(), QString("SYSTEM"));
        QCOMPARE(Groups[30], QString("INPUT"));
        QCOMPARE(Groups.last(), QString("INPUT_PLUG_IP"));
        // Group boundaries of the group index.
        QCOMPARE(VAR_PUBLIC_Desc_List[455]->GetVarGroup(), QString("INPUT"));
        // INPUT starts at position 455, because the entry before it still belongs to
        // OUTPUT_SOFTEDGE. Positions 1008 and 1009 pin the last boundary in the same way.
        QCOMPARE(VAR_PUBLIC_Desc_List[454]->GetVarGroup(), QString("OUTPUT_SOFTEDGE"));
        QCOMPARE(VAR_PUBLIC_Desc_List[739]->GetVarGroup(), QString("MULTIVIEWER_FULLSCREEN"));
        QCOMPARE(VAR_PUBLIC_Desc_List[1009]->GetVarGroup(), QString("INPUT_PLUG_IP"));
        QCOMPARE(VAR_PUBLIC_Desc_List[1008]->GetVarGroup(), QString("INPUT_CARD_NDI"));
        for (CLASS_VARS const *Var : VAR_PUBLIC_Desc_List)
            QVERIFY(Var->GetVarType() == "VAR_TYPE_PUBLIC");
    }

    void defaultLists()
    {
        QCOMPARE(uSCREEN_STATUS_SCREENGROUP_Desc->GetItemCount(), 48);
        for (int I = 0; I < 48; ++I)
            QCOMPARE(uSCREEN_STATUS_SCREENGROUP_Desc->LinearGetVarSignedDefaultValue(I), I);
        QCOMPARE(uSOFTEDGE_CURVE_POINT_X_Desc->GetItemCount(), 192);
        QCOMPARE(uSOFTEDGE_CURVE_POINT_Y_Desc->GetItemCount(), 192);
        for (int I = 0; I < 192; ++I)
        {
            // Defaults alternate: even linear indexes give 538 and 641, odd ones 640 and 764.
            QCOMPARE(uSOFTEDGE_CURVE_POINT_X_Desc->LinearGetVarSignedDefaultValue(I), I % 2 ? 640 : 538);
            QCOMPARE(uSOFTEDGE_CURVE_POINT_Y_Desc->LinearGetVarSignedDefaultValue(I), I % 2 ? 764 : 641);
        }
        for (CLASS_VARS *Var :
             QList<CLASS_VARS *>{uDBG_DATA_IDX_Desc, uDBG_PROFILING_Desc, uPRINT_DBG_Desc, uIN_CARD_IP_AND_IDX_Desc})
            QVERIFY2(!Var->HasADefaultValue(), qPrintable(Var->GetVarName()));
    }

    void variableWithoutCacheKeepsNothing()
    {
        CLASS_VARS_UNSIGNED<unsigned int> *Var = uDBG_DATA_IDX_Desc;
        // Two dimensions of 24 and 16777217 values give 24 * 16777217 = 402653208 items. At four
        // bytes each, a store for them would take about 1.6 GB.
        QCOMPARE(Var->GetItemCount(), 402653208);
        int Linear = -1;
        // The last index runs fastest: 23 * 16777217 + 16777216 = 402653207, the item count minus
        // one. A first index of 24 is one past the end and is refused.
        QVERIFY(Var->VerifyVarIndex(std::vector<int>{23, 16777216}, &Linear));
        QCOMPARE(Linear, 402653207);
        QVERIFY(Var->VerifyVarIndex(std::vector<int>{0, 0}, &Linear));
        QVERIFY(!Var->VerifyVarIndex(std::vector<int>{24, 0}, &Linear));
        // Access is switched on so that the 0 read back comes from having no cache and not from a
        // refused access.
        VarsHelpers_EnablePublicComm(true);
        Var->SetVarUnsigned(VAR_EVT_SRC_EXTERN, 77, std::vector<int>{23, 16777216});
        QCOMPARE(Var->GetVarUnsigned(VAR_EVT_SRC_EXTERN, std::vector<int>{23, 16777216}), 0u);
        QVERIFY(Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty());
        // The switch is process-wide and traces pile up until they are taken; the next case starts
        // with the switch off and ends by requiring an empty trace.
        VarsHelpers_EnablePublicComm(false);
        PublicFixture::TakeErrors();
    }

    void initPassKeepsDefaults()
    {
        // The whole list is initialised before the first variable is checked, so an InitVar that
        // disturbs another variable is caught as well.
        for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
            Var->InitVar();
        for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
            QVERIFY2(Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty(), qPrintable(Var->GetVarName()));
        // With the switch off the read is refused and gives 2147483647 instead of the stored
        // value; the same call gives the default 1280 once the switch is on. A refusal by the
        // switch leaves no trace, so the error list is still empty at the end.
        QCOMPARE(uDEV_PLATFORM_Desc->LinearGetVarSigned(VAR_EVT_SRC_DIESE_INTERN, 0), 2147483647);
        VarsHelpers_EnablePublicComm(true);
        QCOMPARE(uDEV_PLATFORM_Desc->LinearGetVarSigned(VAR_EVT_SRC_DIESE_INTERN, 0), 1280);
        VarsHelpers_EnablePublicComm(false);
        QVERIFY(PublicFixture::TakeErrors().isEmpty());
    }
};

// A class with Q_OBJECT defined in a .cpp needs its moc output included after the class, as on the
// next line.
DRX_TEST(TestPublicCatalogue)
#include "tst_public_catalogue.moc"
