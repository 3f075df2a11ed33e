/*
 * Runs the external catalogue with its real callbacks and checks what a write to one variable does
 * to others. The setup initialises preferences, then the catalogue, then hand-made internal
 * variables, and only then attaches the callbacks, because each stage uses the one before. Each
 * test writes with a chosen event source (client, memory recall, internal, init) and reads the
 * result back or watches the change signals, since the source decides whether a write is stored,
 * forwarded or refused. All tests share one catalogue and run in declaration order, so values left
 * by one are visible to the next.
 */
#include "drxtest.h"

#include "cb_fixture.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QSignalSpy>

namespace
{
// Scans the whole catalogue list and returns the first variable with this exact name, or null when
// there is none, so callers must test the result. The variable stays owned by the catalogue.
CLASS_VARS *Named(QString const &Name)
{
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarName() == Name)
            return Var;
    return nullptr;
}

// Packs an IPv4 address as four raw bytes, first number first: Ip(10, 1, 2, 3) gives 0A 01 02 03.
// Numbers above 127, such as 172, may turn negative as char but keep the same byte.
QByteArray Ip(int A, int B, int C, int D)
{
    QByteArray R;
    R.append(char(A)).append(char(B)).append(char(C)).append(char(D));
    return R;
}

// Wraps each number in its own unsigned QVariant, the element form in which this test writes array
// variables and compares what they return.
QList<QVariant> Words(std::initializer_list<unsigned int> List)
{
    QList<QVariant> R;
    for (unsigned int W : List)
        R << QVariant(W);
    return R;
}

// Recorded arguments are found by index: 0 is the variable, 1 the event source, 2 the linear
// position and 3 the value. QSignalSpy cannot be copied, so "auto Spy = SPY(V)" relies on C++17
// building the object in place.
#define SPY(V) QSignalSpy(V, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)))
}

// The real external catalogue with its callbacks attached, after a start
// whose preference bank recalled the address 10.1.2.3 and DHCP on.
class TestCatalogueCallbacks : public QObject
{
    Q_OBJECT

    CbVars Internal;
    // This pointer and the two below only observe: Internal owns the variables and deletes them
    // with the test object. They are null until initTestCase has bound them.
    CLASS_VARS_SIGNED<int> *TimerTwin = nullptr;
    CLASS_VARS_BOOL *CardUpdate = nullptr;
    CLASS_VARS_BOOL *NdiRequest = nullptr;
    // Number of catalogue variables that received callbacks, as returned by the attachment and
    // later compared with a count made from the callback table.
    int Attached = 0;
    // Names of variables in the order their signals arrived. It is shared between tests, so each
    // one that uses it clears it just before the write it examines.
    QList<QString> Order;

private slots:
    // Order matters throughout: preferences must hold their recalled values before the catalogue
    // takes defaults from them, and the internal variables must be bound before any callback can
    // run and reach them through their globals.
    void initTestCase()
    {
        // QSignalSpy can only record argument types known to the meta-type system under the name
        // used in the signal, so the alias is registered before the first spy is made.
        qRegisterMetaType<SDWord>("SDWord");
        CbFixture_Foundations();
        VarPrefExt_Init();
        for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
            Var->InitVar();
        // These four writes play the part of a recalled preference bank. They follow InitVar so
        // that initialising cannot replace them, and later tests look for exactly these values in
        // the network and preset variables.
        xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_MEM, Ip(10, 1, 2, 3), 0);
        xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearSetBool(VAR_EVT_SRC_MEM, true, 0);
        xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->LinearSetBool(VAR_EVT_SRC_MEM, true, 0);
        xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc->LinearSetBool(VAR_EVT_SRC_MEM, true, 0);
        VarExt_Init();
        // Later code uses one position for both this list and the catalogue's own name columns, so
        // the two must have the same length.
        QCOMPARE(VAR_EXT_Desc_List.size(), VAR_EXT_CATALOGUE_COUNT);
        // The twin is indexed by IDX_TIMER_Desc, which lets the timer test use one linear position
        // for both the external and the internal variable.
        TimerTwin =
            Internal.Bind(nTIMER_TYPE_Desc,
                          new CLASS_VARS_SIGNED<int>(
                              1, 1, "VAR_TYPE_INTERNAL", "TIMER", "", "nTIMER_TYPE",
                              VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                  VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_RESERVED_20 | VAR_FLAG_READ_IMX,
                              0, 2, 0, true, IDX_TIMER_Desc, nullptr, "", "", 1, 1, "NONE", nullptr, nullptr, nullptr,
                              nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE"));
        // Makes a new variable on each call and hands ownership to the caller, here Bind. Both
        // card variables use the front-end index, so a front end's linear position is valid for
        // them as well.
        auto const CardTwin = [](char const *Name) {
            return new CLASS_VARS_BOOL(2, 2, "VAR_TYPE_INTERNAL", "G", "", Name,
                                       VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_COM_INTERN |
                                           VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_MOC,
                                       true, true, IDX_CARDIN_FE_Desc, nullptr, "", "", 1, 1, "NONE", nullptr, nullptr,
                                       nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL");
        };
        CardUpdate = Internal.Bind(nIN_CARD_IP_LAN_V4_UPDATE_Desc, CardTwin("nIN_CARD_IP_LAN_V4_UPDATE"));
        NdiRequest = Internal.Bind(nIN_CARD_NDI_SOURCE_REQUEST_Desc, CardTwin("nIN_CARD_NDI_SOURCE_REQUEST"));
        // Attaching comes before the InitVar loop below, so that the start values are produced
        // with the callbacks in place; the network and preset default tests depend on this.
        Attached = VarExt_AttachCallbacks(VAR_EXT_Desc_List);
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
            Var->InitVar();
    }
    // Only the preferences are released here. The internal variables live until the test object is
    // destroyed, when Internal first nulls their globals and then deletes them.
    void cleanupTestCase() { VarPrefExt_Release(); }

    // Every row whose callbacks are built gets them.
    void everyBuiltRowAttached()
    {
        int Count = 0;
        T_VAR_EXT_CB_ROW const *Rows = VarExtCb_Rows(&Count);
        int Built = 0;
        // A row counts as built when at least one of its four function pointers is set, so a row
        // with only a default function counts once, and so does a row with all four.
        for (int i = 0; i < Count; ++i)
            if (Rows[i].Get || Rows[i].Set || Rows[i].Init || Rows[i].Def)
                ++Built;
        QCOMPARE(Attached, Built);
        // Every callback the catalogue names is built, and the table agrees with the catalogue's own columns.
        QVERIFY(VarExtCb_MissingCallbacks()[0] == nullptr);
        // This local hash hides the lookup function of the same name for the rest of the method.
        // It is keyed by variable name, so two catalogue entries sharing a name would collapse
        // into one and make the size comparison below fail.
        QHash<QString, QStringList> Named;
        // Collects the catalogue's side of the comparison: every position that names at least one
        // callback. Position addresses both the name columns and the variable list.
        for (int Position = 0; Position < VAR_EXT_CATALOGUE_COUNT; ++Position)
        {
            VAR_EXT_CALLBACK_NAMES const Names = VarExt_CallbackNames(Position);
            if (!Names.Get && !Names.Set && !Names.Init && !Names.Def)
                continue;
            Named.insert(VAR_EXT_Desc_List.at(Position)->GetVarName(), {Names.Get, Names.Set, Names.Init, Names.Def});
        }
        QCOMPARE(Named.size(), Built);
        // Attached and Built both depend on the callback table, so they could shrink together and
        // still agree. The fixed number makes such a loss visible, and has to be changed when
        // callbacks are added or removed.
        QCOMPARE(Built, 262);
        // Checks the other direction: with the sizes already equal, finding every row name in the
        // hash means that the table has no row the catalogue does not know.
        for (int i = 0; i < Count; ++i)
            QVERIFY2(Named.contains(QString::fromLatin1(Rows[i].Name)), Rows[i].Name);
        QCOMPARE(xDEV_LABEL_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString("CASTREL"));
        QCOMPARE(xDEV_PLATFORM_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1280);
    }

    // No default function looks at the position: the attachment computes a
    // bool array's default once for all positions of a variable.
    void defaultsIgnoreThePosition()
    {
        // Calls each default function directly, with the same input at several positions, and
        // requires equal results. If one began to depend on its position, computing the default
        // once per variable would give wrong values at the other positions.
        int Count = 0;
        T_VAR_EXT_CB_ROW const *Rows = VarExtCb_Rows(&Count);
        int Checked = 0;
        for (int i = 0; i < Count; ++i)
        {
            T_VAR_EXT_CB_ROW const &Row = Rows[i];
            if (!Row.Def)
                continue;
            CLASS_VARS *Var = Named(QString::fromLatin1(Row.Name));
            QVERIFY2(Var != nullptr, Row.Name);
            // At least two positions are tried, because a variable with a single item would
            // otherwise leave nothing to compare position 0 with.
            int const Positions = qMax(2, Var->GetItemCount());
            // For each input, takes the result at position 0 as the reference and stops at the
            // first position that differs. Being generic, it serves every function signature in
            // the switch below.
            auto const Same = [&](auto Fct, auto const &Inputs) {
                for (auto const &Input : Inputs)
                {
                    auto const First = Fct(Input, 0);
                    for (int Position = 1; Position < Positions; ++Position)
                        if (!(Fct(Input, Position) == First))
                            return false;
                }
                return true;
            };
            // Starts as false so that a row whose class has no case below fails instead of passing
            // unchecked.
            bool Ok = false;
            // The table keeps default functions without their real type, and Class tells which
            // signature to cast back to. Calling through any other signature is undefined
            // behaviour, so a new class needs its own case with the matching type.
            switch (Row.Class)
            {
            case VAR_EXT_CB_BOOL:
                Ok = Same(reinterpret_cast<bool (*)(bool, int)>(Row.Def), QList<bool>{false, true});
                break;
            case VAR_EXT_CB_SIGNED:
                Ok = Same(reinterpret_cast<int (*)(int, int)>(Row.Def), QList<int>{0, -1, 7});
                break;
            case VAR_EXT_CB_UNSIGNED:
                Ok = Same(reinterpret_cast<unsigned int (*)(unsigned int, int)>(Row.Def), QList<unsigned int>{0u, 7u});
                break;
            case VAR_EXT_CB_FLOAT:
                Ok = Same(reinterpret_cast<float (*)(float, int)>(Row.Def), QList<float>{0.0f, 1.5f});
                break;
            case VAR_EXT_CB_STRING:
                Ok = Same(reinterpret_cast<QString (*)(QString const &, int)>(Row.Def),
                          QList<QString>{QString(), QString("x")});
                break;
            case VAR_EXT_CB_BOOL_ARRAY:
            {
                // The inputs vary in length as well as content: empty, five clear bits, 129 bits
                // with only bit 1 set, and 19 set bits. A default function must therefore cope
                // with an array of any of these sizes.
                QBitArray Some(129);
                Some.setBit(1);
                Ok = Same(reinterpret_cast<QBitArray (*)(QBitArray const &, int)>(Row.Def),
                          QList<QBitArray>{QBitArray(), QBitArray(5), Some, QBitArray(19, true)});
                break;
            }
            case VAR_EXT_CB_BYTE_ARRAY:
                Ok = Same(reinterpret_cast<QByteArray (*)(QByteArray const &, int)>(Row.Def),
                          QList<QByteArray>{QByteArray(), QByteArray(4, '\0'), QByteArray("\x01\x02")});
                break;
            case VAR_EXT_CB_VARIANT_ARRAY:
                Ok = Same(reinterpret_cast<QList<QVariant> (*)(QList<QVariant> const &, int)>(Row.Def),
                          QList<QList<QVariant>>{QList<QVariant>(), Words({1, 2})});
                break;
            }
            QVERIFY2(Ok, Row.Name);
            ++Checked;
        }
        // Guards against an empty pass: if the table lost its default functions, the loop would
        // skip every row and report no error.
        QVERIFY(Checked > 20);
        // Every position holds the default its variable's function gives.
        for (CLASS_VARS_BOOL_ARRAY *Var :
             {xPEMEM_SHADOW_BANK_FILTER_CATEGORY_Desc, xPEMEM_SHADOW_BANK_FILTER_LAYER_Desc, xPE_TRANSITION_FLAGS_Desc,
              xPRESCREEN_LAYER_AREA_SELECT_Desc})
        {
            // The reference must not be empty, since empty arrays at every position would compare
            // equal and prove nothing.
            QBitArray const First = Var->LinearGetBoolArrayDefaultValue(0);
            QVERIFY2(!First.isEmpty(), qPrintable(Var->GetVarName()));
            for (int Position = 1; Position < Var->GetItemCount(); ++Position)
                QVERIFY2(Var->LinearGetBoolArrayDefaultValue(Position) == First, qPrintable(Var->GetVarName()));
        }
        // Comparing the number of set bits with the size shows that every bit is set, without
        // fixing the length of the array here.
        QCOMPARE(xPEMEM_SHADOW_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArrayDefaultValue(7).count(true),
                 xPEMEM_SHADOW_BANK_FILTER_CATEGORY_Desc->LinearGetBoolArrayDefaultValue(7).size());
    }

    // The network start values come from the recalled preferences.
    void networkDefaultsFromPreferences()
    {
        // Expects the address recalled in initTestCase in both the live and the stored variable.
        // It has to run before storedNetworkRecalled, which replaces both with another address.
        QByteArray Live, Stored;
        xLAN_V4_DEVICE_IP_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 0, Live);
        xLAN_V4_DEVICE_IP_STORED_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 0, Stored);
        QCOMPARE(Live, Ip(10, 1, 2, 3));
        QCOMPARE(Stored, Ip(10, 1, 2, 3));
        QVERIFY(xLAN_V4_DEVICE_IP_Desc->HasACustomDefaultValue());
        QCOMPARE(xLAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
        QByteArray Mac;
        xLAN_MAC_ADDRESS_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 0, Mac);
        // The length is passed explicitly, so the comparison covers exactly six bytes.
        QCOMPARE(Mac, QByteArray("\x11\x22\x33\x44\x55\x66", 6));
        QCOMPARE(xLAN_HOSTNAME_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString());
    }

    void storedNetworkRecalled()
    {
        // A write from memory to a stored setting is also passed on to its live counterpart. The
        // method shows this for three kinds of value: a number, an array of eight words and a byte
        // array.
        xLAN_V4_NETMASK_STORED_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, 16, 0);
        QCOMPARE(xLAN_V4_NETMASK_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 16);
        QList<QVariant> const Dns = Words({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1});
        xLAN_V6_DNS_IP_STORED_Desc->LinearSetArray(VAR_EVT_SRC_MEM, Dns, 0);
        QCOMPARE(xLAN_V6_DNS_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toList(), Dns);
        xLAN_V4_DEVICE_IP_STORED_Desc->LinearSetByteArray(VAR_EVT_SRC_MEM, Ip(172, 16, 0, 9), 0);
        QByteArray Live;
        xLAN_V4_DEVICE_IP_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 0, Live);
        QCOMPARE(Live, Ip(172, 16, 0, 9));
    }

    void storedNetworkWrittenInternally()
    {
        // An internal write changes the stored name but, unlike a recall from memory, leaves the
        // live one alone.
        xNTP_SERVER_ADDRESS_STORED_Desc->LinearSetString(VAR_EVT_SRC_INTERNAL, "pool.example", 0);
        QCOMPARE(xNTP_SERVER_ADDRESS_STORED_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(),
                 QString("pool.example"));
        QCOMPARE(xNTP_SERVER_ADDRESS_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString());
        // A client may not write the stored name: the value is dropped and the earlier
        // "pool.example" remains.
        xNTP_SERVER_ADDRESS_STORED_Desc->LinearSetString(VAR_EVT_SRC_EXTERN, "other.example", 0);
        QCOMPARE(xNTP_SERVER_ADDRESS_STORED_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(),
                 QString("pool.example"));
    }

    void customFormatModified_data()
    {
        // Each row pairs an event source with the check status expected after the write. The first
        // three sources count as a user's change and give 3; the last three leave the status at
        // the 2 it was given beforehand.
        QTest::addColumn<QString>("Source");
        QTest::addColumn<int>("Status");
        QTest::newRow("EXTERN") << "EXTERN" << 3;
        QTest::newRow("FAV") << "FAV" << 3;
        QTest::newRow("TPP") << "TPP" << 3;
        QTest::newRow("INTERNAL") << "INTERNAL" << 2;
        QTest::newRow("INIT") << "INIT" << 2;
        QTest::newRow("FACTORY") << "FACTORY" << 2;
    }
    void customFormatModified()
    {
        QFETCH(QString, Source);
        QFETCH(int, Status);
        CLASS_VARS_SIGNED<int> *Check = xCUSTOM_COMP_CHECK_STATUS_Desc;
        CLASS_VARS_SIGNED<int> *Vsync = xCUSTOM_COMP_FULL_VSYNC_Desc;
        // Prepares the same start for every row. Vsync is set to 6 so that writing 5 is a real
        // change even though the previous row left 5 behind, and the status is set again
        // afterwards in case that write touched it.
        Check->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 2, 0);
        Vsync->LinearSetVarSigned(VAR_EVT_SRC_INIT, 6, 0);
        Check->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 2, 0);
        Order.clear();
        // Sender and receiver live in the same thread, so the lambda runs during the emission and
        // the list shows the true order of the signals.
        auto Record = [this](CLASS_VARS *Var, T_VAR_EVT_SRC, SDWord, QVariant) { Order << Var->GetVarName(); };
        QMetaObject::Connection A = connect(Check, &CLASS_VARS::SIGNAL_NewValueEvent, this, Record);
        QMetaObject::Connection B = connect(Vsync, &CLASS_VARS::SIGNAL_NewValueEvent, this, Record);
        Vsync->LinearSetVarSigned(QStringList{Source}, 5, 0);
        // Both connections are dropped before the checks; otherwise they would stay for later
        // rows, and each signal would then be recorded more than once.
        disconnect(A);
        disconnect(B);
        QCOMPARE(Vsync->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 5);
        QCOMPARE(Check->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), Status);
        // The status must be reported before the variable that caused it, so a listener reacting
        // to the new format value already finds the status at 3.
        if (Status == 3)
            QCOMPARE(Order, (QList<QString>{"xCUSTOM_COMP_CHECK_STATUS", "xCUSTOM_COMP_FULL_VSYNC"}));
        else
            QCOMPARE(Order, QList<QString>{"xCUSTOM_COMP_FULL_VSYNC"});
    }

    void customFormatUnchangedAndRepeated()
    {
        CLASS_VARS_SIGNED<int> *Check = xCUSTOM_COMP_CHECK_STATUS_Desc;
        CLASS_VARS_UNSIGNED<unsigned int> *Rate = xCUSTOM_COMP_FULL_CVT_RATE_Desc;
        // This first write makes 50000 the stored rate, and the status of 3 proves that the
        // callback ran. The status is then put back to 2 so that a second run could be noticed.
        Rate->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(50000u), 0);
        QCOMPARE(Check->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 3);
        Check->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 2, 0);
        // Equal value: filtered, status untouched.
        Rate->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(50000u), 0);
        QCOMPARE(Check->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 2);
        // Status already 3: stored, no new status signal.
        Check->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 3, 0);
        // The spy starts after the status was set to 3 by hand, so it would count only a signal
        // caused by the client write that follows.
        auto Spy = SPY(Check);
        xCUSTOM_COMP_CVT_REDUCED_BLK_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, 0);
        QCOMPARE(xCUSTOM_COMP_CVT_REDUCED_BLK_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
        QCOMPARE(Spy.count(), 0);
    }

    // The internal twin changes before the external variable reports.
    void timerForwardedFirst()
    {
        bool Ok = false;
        // Coordinates start at 0, so {2} is the third timer. A position other than 0 also shows
        // that the callback forwards the index and not just the value.
        int const Timer3 = xTIMER_TYPE_Desc->GetLinearIndex({2}, &Ok);
        QVERIFY(Ok);
        Order.clear();
        auto Record = [this](CLASS_VARS *Var, T_VAR_EVT_SRC, SDWord, QVariant) { Order << Var->GetVarName(); };
        QMetaObject::Connection A = connect(TimerTwin, &CLASS_VARS::SIGNAL_NewValueEvent, this, Record);
        QMetaObject::Connection B = connect(xTIMER_TYPE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, Record);
        xTIMER_TYPE_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 2, Timer3);
        disconnect(A);
        disconnect(B);
        QCOMPARE(TimerTwin->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Timer3), 2);
        QCOMPARE(xTIMER_TYPE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Timer3), 2);
        QCOMPARE(Order, (QList<QString>{"nTIMER_TYPE", "xTIMER_TYPE"}));
        // Outside the offset's range: neither stored nor forwarded.
        xTIMER_CURRENTTIME_TIME_OFFSET_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 43201, 0);
        QCOMPARE(xTIMER_CURRENTTIME_TIME_OFFSET_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 0);
    }

    void webResetQuietUnlessFavourite_data()
    {
        // Reported is the first entry of the source carried by the signal. A client's reset is
        // announced as "IGNORE", while one from a favourite keeps its own name.
        QTest::addColumn<QString>("Source");
        QTest::addColumn<QString>("Reported");
        QTest::newRow("EXTERN") << "EXTERN"
                                << "IGNORE";
        QTest::newRow("FAV") << "FAV"
                             << "FAV";
    }
    void webResetQuietUnlessFavourite()
    {
        QFETCH(QString, Source);
        QFETCH(QString, Reported);
        for (CLASS_VARS_BOOL *Reset : {xWEBTAVI_PWD_RESET_Desc, xWEBTAVI_HTTPS_RESET_Desc})
        {
            auto Spy = SPY(Reset);
            // The source is a list whose first entry is the kind of event. Checking it again after
            // the write shows that the callback replaced the source in its own copy and not in the
            // caller's.
            QStringList const Caller{Source, "client"};
            Reset->LinearSetBool(Caller, false, 0);
            QCOMPARE(Reset->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
            QCOMPARE(Spy.count(), 1);
            QCOMPARE(Spy.at(0).at(1).toStringList().value(0), Reported);
            QCOMPARE(Caller.first(), Source);
            // Puts the variable back to true, so that writing false is a change again in the next
            // row. The spy has already been checked, so this extra signal does no harm.
            Reset->LinearSetBool(VAR_EVT_SRC_INIT, true, 0);
        }
    }

    void capabilitiesAndLimits()
    {
        QBitArray const All4 = QBitArray(4, true);
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(xIN_PLUG_HDR_CFG_SUPPORT_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, Input).toBitArray(), All4);
        QCOMPARE(xOUT_HDR_CFG_SUPPORT_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 23).toBitArray(), All4);
        // Only bits 0 and 1 are set for stills, whereas the processing mask further down has all
        // but bit 0. Two different patterns show that each variable gets its own mask.
        QBitArray Still(4);
        Still.setBit(0);
        Still.setBit(1);
        QCOMPARE(xSTILL_SLOT_HDR_CFG_SUPPORT_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray(), Still);
        QBitArray Proc(4, true);
        Proc.clearBit(0);
        QCOMPARE(xINT_PROC_HDR_CFG_SUPPORT_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray(), Proc);
        QBitArray const Reset =
            xFACTORY_RESET_FILTER_VALIDITY_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray();
        // The size is checked before single bits are read, because testBit needs an index inside
        // the array. With 12 of 19 bits set, exactly 7 entries are excluded, among them the two
        // tested here.
        QCOMPARE(Reset.size(), 19);
        QCOMPARE(Reset.testBit(18), false); // LOGS
        QCOMPARE(Reset.testBit(12), false); // EDID_BANK
        QCOMPARE(Reset.testBit(9), true); // PRESET_BANK
        QCOMPARE(Reset.count(true), 12);
        QCOMPARE(xSTILL_IMPORT_MAX_FILE_SIZE_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toUInt(), 39321600u);
        QCOMPARE(xSTILL_IMPORT_MAX_WIDTH_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toUInt(), 16384u);
        QCOMPARE(xLUT_KEYER_IMPORT_MAX_FILE_SIZE_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toUInt(), 2097152u);
        QBitArray Types(8);
        for (int Bit : {0, 1, 2, 3, 4, 5})
            Types.setBit(Bit);
        QCOMPARE(xSTILL_IMPORT_FILE_TYPE_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray(), Types);
        QBitArray Keyer(8);
        Keyer.setBit(7);
        QCOMPARE(xLUT_KEYER_IMPORT_FILE_TYPE_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray(), Keyer);
        for (CLASS_VARS_BOOL_ARRAY *Filter :
             {xPEMEM_FILTER_CATEGORY_Desc, xPEMEM_FILTER_LAYER_Desc, xPEMEM_BANK_FILTER_LAYER_Desc,
              xMASTERMEM_FILTER_SCREEN_Desc, xMASTERMEM_FILTER_LAYER_Desc, xMASTERMEM_FILTER_CATEGORY_Desc})
        {
            QBitArray const Value = Filter->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray();
            // An empty array has as many set bits as it has bits, namely none, so the size is
            // tested as well.
            QVERIFY2(Value.size() > 0 && Value.count(true) == Value.size(), qPrintable(Filter->GetVarName()));
        }
        QCOMPARE(xPEMEM_FILTER_LAYER_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toBitArray().size(), 129);
    }

    void presetDefaultsFromPreferences()
    {
        // Bit 1 is the only flag expected, and it follows from the force-cross preference set to
        // true in initTestCase. With 129 layers per screen preset, 10191 is 79 * 129, the first
        // layer of preset 79, and 18575 is 143 * 129 + 128, the last layer of preset 143.
        QBitArray Cross(5);
        Cross.setBit(1);
        for (int Index : {0, 10191, 18575})
            QCOMPARE(xPE_TRANSITION_FLAGS_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, Index).toBitArray(), Cross);
        for (int Group = 0; Group < 48; ++Group)
            QCOMPARE(xSCREENAUXGROUP_PRESET_COPY_MODE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Group), true);
    }

    // A layer write marks its screen preset through the presets subsystem.
    void presetWriteMarksScreenPreset()
    {
        CLASS_VARS_BOOL *Unmodified = xSCREEN_PRESET_STATUS_UNMODIFIED_Desc;
        // Stands in for the presets subsystem: the callback works out screen and preset from the
        // layer's position and calls this hook, which clears the matching flag. Coordinates that
        // give no valid linear index are ignored.
        VarExtCb_Services().UpdateScreenIsModified = [Unmodified](int Screen, int Preset) {
            bool Ok = false;
            int const Linear = Unmodified->GetLinearIndex({Screen, Preset}, &Ok);
            if (Ok)
                Unmodified->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, Linear);
        };
        // Sets the target flag 79, both its neighbours and flag 0, so that an index wrong by one
        // or falling back to 0 would show. This happens before the spy exists, so these writes are
        // not counted.
        for (int i : {78, 79, 80, 0})
            Unmodified->LinearSetBool(VAR_EVT_SRC_INIT, true, i);
        auto Spy = SPY(Unmodified);
        int const Before = xPE_OPACITY_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 10191);
        // An equal client write would be filtered before the callback, so the new value is chosen
        // to differ: 11 when the opacity is already 10, otherwise 10.
        xPE_OPACITY_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, Before == 10 ? 11 : 10, 10191);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 79), false);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 78), true);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 80), true);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
        QCOMPARE(Spy.count(), 1);
        // Another layer of the same preset: flag already false, no second signal.
        xPE_OPACITY_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 12, 10191 + 5);
        QCOMPARE(xPE_OPACITY_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 10191 + 5), 12);
        QCOMPARE(Spy.count(), 1);
        // An equal value from a client does not reach the callback; "INIT" does.
        Unmodified->LinearSetBool(VAR_EVT_SRC_INIT, true, 79);
        xPE_OPACITY_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 12, 10191 + 5);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 79), true);
        xPE_OPACITY_Desc->LinearSetVarSigned(VAR_EVT_SRC_INIT, 12, 10191 + 5);
        QCOMPARE(Unmodified->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 79), false);
        // The hook belongs to shared services and would outlive this test, so it is removed to
        // keep later layer writes from changing the flags.
        VarExtCb_Services().UpdateScreenIsModified = nullptr;
    }

    void outputCommandsRecalled()
    {
        // A recall writes the command variable and is copied to the live one at the same position.
        // Output 4 still holds 9, which shows that only position 5 was touched.
        xOUT_CMD_MASTER_RATE_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, 7, 5);
        QCOMPARE(xOUT_CMD_MASTER_RATE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 7);
        QCOMPARE(xOUT_MASTER_RATE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 7);
        QCOMPARE(xOUT_MASTER_RATE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 4), 9);
        // Equal to the twin: stored, twin not signalled.
        auto Spy = SPY(xOUT_MASTER_FORMAT_Desc);
        // The first recall sets both variables to 20 and gives the one signal. The internal write
        // moves only the command to 14, so the second recall really changes the command while the
        // live format already holds 20 and stays silent.
        xOUT_CMD_MASTER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, 20, 3);
        xOUT_CMD_MASTER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 14, 3);
        xOUT_CMD_MASTER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, 20, 3);
        QCOMPARE(Spy.count(), 1);
        // An internal write changes only the command.
        xMONITORING_CMD_FORMAT_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 1, 1);
        QCOMPARE(xMONITORING_CMD_FORMAT_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 1), 1);
        QCOMPARE(xMONITORING_FORMAT_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 1), 0);
        // Clients write the live twin only.
        xOUT_CMD_FORMAT_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 1, 0);
        QCOMPARE(xOUT_CMD_FORMAT_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 0);
    }

    void preconfigLayerRequests()
    {
        CLASS_VARS_SIGNED<int> *Caps = xPRESCREEN_LAYER_CAPABILITIES_Desc;
        // Reads a layer's capability by screen and layer, both counted from 0. Zero means that the
        // layer is free, and any other value that it is claimed.
        auto Cap = [Caps](int Screen, int Layer) { return Caps->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Screen, Layer}); };
        // Writes the capability directly as an internal event, so a test can lay out claimed and
        // free layers without going through the request variables.
        auto Claim = [Caps](int Screen, int Layer, int Value) {
            Caps->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {Screen, Layer});
        };
        QBitArray Area(24);
        Area.setBit(0);
        QCOMPARE(xPRESCREEN_AREA_SELECTION_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {7}), Area);
        QCOMPARE(xPRESCREEN_LAYER_AREA_SELECT_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {7, 100}), Area);
        QCOMPARE(xCONFIGSCREEN_AREA_SELECTION_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {23}), Area);
        QCOMPARE(xCONFIGSCREEN_LAYER_AREA_SELECT_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {0, 0}), Area);

        // Screen 4: layers 1 and 2 claimed, add a 4K layer.
        Claim(3, 1, 1);
        Claim(3, 2, 1);
        QBitArray ScreenArea(24);
        // Bit 4 differs from the default area, bit 0, so the check on the new layer can tell a
        // copy of the screen's area from an untouched default.
        ScreenArea.setBit(4);
        xPRESCREEN_AREA_SELECTION_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL, ScreenArea, {3});
        auto Spy = SPY(xPRESCREEN_LAYER_ADD_Desc);
        // The value written is the capability the new layer receives. The search starts at layer
        // 1; with 1 and 2 claimed it stops at 3, which gets capability 2, a cleared cut-and-fill
        // flag and the screen's area.
        xPRESCREEN_LAYER_ADD_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 2, {3});
        QCOMPARE(Cap(3, 3), 2);
        QCOMPARE(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {3, 3}), false);
        QCOMPARE(xPRESCREEN_LAYER_AREA_SELECT_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {3, 3}), ScreenArea);
        QCOMPARE(xPRESCREEN_LAYER_ADD_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {3}), 0);
        // The request acts like a push button: it falls back to 0, and listeners see a single
        // signal carrying that 0, never the 2 that was written.
        QCOMPARE(Spy.count(), 1);
        QCOMPARE(Spy.at(0).at(3).toInt(), 0);
        // A hole is filled first; cut-and-fill claims with its flag set.
        Claim(3, 2, 0);
        xPRESCREEN_LAYER_ADD_CUTNFILL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {3});
        QCOMPARE(Cap(3, 2), 1);
        QCOMPARE(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {3, 2}), true);
        QCOMPARE(Cap(3, 4), 0);

        // Remove-last releases the end of the run from layer 1: layers 1, 2, 5 claimed.
        xPRESCREEN_CLEAN_ALL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {5});
        Claim(5, 1, 1);
        Claim(5, 2, 1);
        Claim(5, 5, 1);
        xPRESCREEN_LAYER_CLEAN_LAST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {5});
        QCOMPARE(Cap(5, 2), 0);
        QCOMPARE(Cap(5, 5), 1);
        xPRESCREEN_LAYER_CLEAN_LAST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {5});
        QCOMPARE(Cap(5, 1), 0);
        xPRESCREEN_LAYER_CLEAN_LAST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {5});
        QCOMPARE(Cap(5, 5), 1);
        QCOMPARE(xPRESCREEN_LAYER_CLEAN_LAST_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {5}), 0);

        // All 128 claimed: an add writes nothing, remove-last releases 128.
        for (int Layer = 1; Layer <= 128; ++Layer)
            Claim(6, Layer, 1);
        xPRESCREEN_LAYER_ADD_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 2, {6});
        // Layer 0 is not part of the search: it stays free even when no other layer is left. The
        // request still returns to 0 although it could not be met.
        QCOMPARE(Cap(6, 0), 0);
        QCOMPARE(xPRESCREEN_LAYER_ADD_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {6}), 0);
        xPRESCREEN_LAYER_CLEAN_LAST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {6});
        QCOMPARE(Cap(6, 128), 0);
        QCOMPARE(Cap(6, 127), 1);

        // Clean-all clears every position of its screen, layer 0 included, and only them.
        Claim(6, 0, 2);
        xPRESCREEN_CLEAN_ALL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {6});
        for (int Layer = 0; Layer <= 128; ++Layer)
            QCOMPARE(Cap(6, Layer), 0);
        QCOMPARE(Cap(3, 1), 1);
        QCOMPARE(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {3, 2}), true);
    }

    void inputCardSettings()
    {
        bool Ok = false;
        // The linear position of coordinates {1, 0} is used for every card variable in this
        // method, external or internal, which requires them to share the same index layout.
        int const Fe = xIN_CARD_IP_LAN_V4_DEVICE_IP_Desc->GetLinearIndex({1, 0}, &Ok);
        QVERIFY(Ok);
        QByteArray Live;
        xIN_CARD_IP_LAN_V4_DEVICE_IP_STORED_Desc->LinearSetByteArray(VAR_EVT_SRC_MEM, Ip(10, 0, 0, 5), Fe);
        xIN_CARD_IP_LAN_V4_DEVICE_IP_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, Fe, Live);
        QCOMPARE(Live, Ip(10, 0, 0, 5));
        // A client write to the stored address must not reach the live one, so the live address
        // keeps the .5 recalled above instead of taking .6.
        xIN_CARD_IP_LAN_V4_DEVICE_IP_STORED_Desc->LinearSetByteArray(VAR_EVT_SRC_EXTERN, Ip(10, 0, 0, 6), Fe);
        xIN_CARD_IP_LAN_V4_DEVICE_IP_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, Fe, Live);
        QCOMPARE(Live, Ip(10, 0, 0, 5));

        // Update copies the live set into the stored one and raises the internal request.
        xIN_CARD_IP_LAN_V4_GATEWAY_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_EXTERN, Ip(10, 0, 0, 1), Fe);
        // Lowered first, so that finding it true later can only come from the update request.
        CardUpdate->LinearSetBool(VAR_EVT_SRC_INIT, false, Fe);
        xIN_CARD_IP_LAN_V4_UPDATE_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, Fe);
        QByteArray Stored;
        xIN_CARD_IP_LAN_V4_GATEWAY_IP_STORED_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, Fe, Stored);
        QCOMPARE(Stored, Ip(10, 0, 0, 1));
        QCOMPARE(CardUpdate->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Fe), true);

        // Reset returns one front end to its defaults.
        for (int i : {Fe, Fe + 1})
        {
            xIN_CARD_IP_LAN_V4_NETMASK_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 16, i);
            xIN_CARD_IP_LAN_V4_NETMASK_STORED_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 16, i);
            xIN_CARD_IP_LAN_V4_DHCP_ENABLE_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, false, i);
        }
        // Writing false must not trigger the reset, so the netmask is still 16. Only the write of
        // true below brings back 24 and DHCP in the live set, and 24 in the stored netmask.
        xIN_CARD_IP_LAN_V4_RESET_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, false, Fe);
        QCOMPARE(xIN_CARD_IP_LAN_V4_NETMASK_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Fe), 16);
        xIN_CARD_IP_LAN_V4_RESET_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, Fe);
        QCOMPARE(xIN_CARD_IP_LAN_V4_NETMASK_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Fe), 24);
        QCOMPARE(xIN_CARD_IP_LAN_V4_NETMASK_STORED_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Fe), 24);
        QCOMPARE(xIN_CARD_IP_LAN_V4_DHCP_ENABLE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Fe), true);
        QCOMPARE(xIN_CARD_IP_LAN_V4_NETMASK_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Fe + 1), 16);
        QCOMPARE(xIN_CARD_IP_LAN_V4_DHCP_ENABLE_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Fe + 1), false);

        // Every refresh write reaches the NDI request.
        auto Spy = SPY(NdiRequest);
        xIN_CARD_NDI_SOURCE_REFRESH_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, Fe);
        xIN_CARD_NDI_SOURCE_REFRESH_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, Fe);
        QCOMPARE(Spy.count(), 2);

        // The plug type is copied to its export twin.
        auto Export = SPY(xEDID_IN_PLUG_TYPE_EXPORT_Desc);
        xIN_PLUG_TYPE_Desc->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, 3, 5);
        QCOMPARE(Export.count(), 1);
        QCOMPARE(Export.at(0).at(2).toInt(), 5);
        QCOMPARE(Export.at(0).at(3).toInt(), 3);
    }

    // Without a bank directory the start-up mode is stored and nothing else happens.
    void startupModeStored()
    {
        // The two writes use different values, so each stored result is distinct: first 2 from a
        // client, then 1 from a recall.
        xSTARTUP_MEM_SCREEN_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, 2, 0);
        QCOMPARE(xSTARTUP_MEM_SCREEN_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 2);
        xSTARTUP_MEM_SCREEN_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, 1, 0);
        QCOMPARE(xSTARTUP_MEM_SCREEN_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1);
    }
};

// The class uses Q_OBJECT inside a source file, so the generated moc code has to be included at
// the end, after the class is complete.
DRX_TEST(TestCatalogueCallbacks)
#include "tst_catalogue.moc"
