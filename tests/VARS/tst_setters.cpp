/*
 * Checks what functions handed to an already built integer variable do to it: set, get and init
 * callbacks, and functions that rewrite its default values. A fresh fixture of three items is
 * built for each data row, so nothing carries over between rows. Values are then compared on two
 * paths, the variable's own getters and the store reads that a get callback does not influence.
 * The default tests also write to the variable and ask which indexes differ from their default,
 * which shows that the store follows the new defaults.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"

#include <QJsonDocument>

#include <functional>
#include <memory>

namespace
{
typedef CLASS_VARS_SIGNED<int> VAR;
QStringList const Src{"INTERNAL"};

// Callbacks a row attaches to an already built variable.
enum T_ATTACH
{
    ATTACH_NONE,
    ATTACH_SET,
    ATTACH_SET_THEN_CLEAR,
    ATTACH_GET,
    ATTACH_INIT
};

// Three items (linear indexes 0..2), single default Default or the given per-index list.
struct T_FIXTURE
{
    // The declaration order matters: Index takes the address of Dim and Var takes the address of
    // Index, and C++ builds members in this order and destroys them in reverse. Moving Var up
    // would hand it the address of an index that is not constructed yet.
    CLASS_VARS_DIM Dim{"DIM_A", 0, 2, nullptr, 0};
    CLASS_VARS_INDEX Index{"IDX_A", {&Dim}, 0};
    std::unique_ptr<VAR> Var;

    // The limits -100 to 100 leave room for the values the tests write or derive, such as 10 from
    // the doubling callback, 23 from the default function and the probe value 50.
    explicit T_FIXTURE(int Default, QList<int> const *Defaults = nullptr)
    {
        // The two calls differ in a single argument, whose type picks the constructor: a pointer
        // gives per-index defaults, an int gives one default for all three items.
        if (Defaults != nullptr)
            Var.reset(new VAR(10, 11, "VAR_TYPE_INTERNAL", "G", "S", "V", 0x18, -100, 100, Defaults, true, &Index,
                              nullptr, "C", "R", 1, 2, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, "SDWORD"));
        else
            Var.reset(new VAR(10, 11, "VAR_TYPE_INTERNAL", "G", "S", "V", 0x18, -100, 100, Default, true, &Index,
                              nullptr, "C", "R", 1, 2, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, "SDWORD"));
    }

    // Collects the defaults in linear index order through the variable's getter, so a row can
    // compare them with one list such as {3, 13, 23}.
    QList<int> Defaults() const
    {
        QList<int> Out;
        for (int i = 0; i < Var->GetItemCount(); ++i)
            Out << Var->LinearGetVarSignedDefaultValue(i);
        return Out;
    }
};
} // namespace

// Needed before T_ATTACH can be a test data column or be fetched with QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(T_ATTACH)

class TestSetters : public QObject
{
    Q_OBJECT

private slots:
    // Read and Stored are separate columns because a callback can make them differ. StoredTwo
    // watches a neighbour that the write must leave alone.
    void callbacks_data()
    {
        QTest::addColumn<T_ATTACH>("Attach");
        QTest::addColumn<int>("Read"); // value read back at index 1 after writing 5 there
        QTest::addColumn<int>("Stored"); // store content at index 1
        QTest::addColumn<int>("StoredTwo"); // store content at index 2 (untouched by the write)
        QTest::addColumn<QStringList>("Log"); // what the set callback saw

        QTest::newRow("no callback: store write") << ATTACH_NONE << 5 << 5 << 0 << QStringList();
        // The callback sees new value 5, old value 0 and index 1, and stores 5 * 2 = 10. Nothing
        // writes the plain 5 afterwards, so both reads give 10.
        QTest::newRow("set callback replaces the store write")
            << ATTACH_SET << 10 << 10 << 0 << QStringList{"set 5 0 1"};
        QTest::newRow("emptied set callback gives the store write back")
            << ATTACH_SET_THEN_CLEAR << 5 << 5 << 0 << QStringList();
        // The getter answers 7 while the store holds the written 5, because CacheReadVarValue does
        // not go through the get callback.
        QTest::newRow("get callback replaces the read") << ATTACH_GET << 7 << 5 << 0 << QStringList();
        // The init callback stores 0 + index, so index 1 first holds 1 and is then overwritten
        // with 5, while index 2 keeps its 2.
        QTest::newRow("init callback runs on InitVar") << ATTACH_INIT << 5 << 5 << 2 << QStringList();
    }

    void callbacks()
    {
        QFETCH(T_ATTACH, Attach);
        QFETCH(int, Read);
        QFETCH(int, Stored);
        QFETCH(int, StoredTwo);
        QFETCH(QStringList, Log);

        T_FIXTURE Fx(0);
        QStringList Seen;
        // Logs its arguments, then puts the doubled value in the store itself, since an attached
        // set callback takes over the write. Seen is captured by reference, so it must stay alive
        // while the variable can still call this function.
        auto Doubler = [&Seen](VAR *V, QStringList *, int const &New, int const &Old, int Index) {
            Seen << QString("set %1 %2 %3").arg(New).arg(Old).arg(Index);
            V->CacheWriteVarValue(New * 2, Index, QString());
        };
        switch (Attach)
        {
        case ATTACH_NONE:
            break;
        case ATTACH_SET:
            Fx.Var->SetSetFunction(Doubler);
            break;
        case ATTACH_SET_THEN_CLEAR:
            Fx.Var->SetSetFunction(Doubler);
            // A default-constructed T_SET_FCT is the way to detach a callback; the earlier Doubler
            // must then leave no trace in the log.
            Fx.Var->SetSetFunction(VAR::T_SET_FCT());
            break;
        case ATTACH_GET:
            Fx.Var->SetGetFunction([](VAR *, QStringList *, int) { return 7; });
            break;
        case ATTACH_INIT:
            Fx.Var->SetInitFunction([](VAR *V, int const &Default, int Index) {
                V->CacheWriteVarValue(Default + Index, Index, QString());
            });
            break;
        }
        // Checked before InitVar for every row: attaching a set or get callback must not make the
        // variable report an init function.
        QCOMPARE(Fx.Var->HasInitFct(), Attach == ATTACH_INIT);
        // Has to come before the write. Run afterwards, the init callback would replace the 5 at
        // index 1 with 0 + 1 = 1.
        Fx.Var->InitVar();
        Fx.Var->LinearSetVarSigned(Src, 5, 1);
        QCOMPARE(Fx.Var->LinearGetVarSigned(Src, 1), Read);
        QCOMPARE(Fx.Var->CacheReadVarValue(1, QString()), Stored);
        QCOMPARE(Fx.Var->CacheReadVarValue(2, QString()), StoredTwo);
        QCOMPARE(Seen, Log);
    }

    // Accepted is the answer of the last application, whereas Defaults and Custom describe the
    // state left after all of them.
    void defaultFunction_data()
    {
        QTest::addColumn<bool>("FromList"); // built with a per-index default list {1, 2, 3}
        QTest::addColumn<int>("Applications"); // times the function is applied
        QTest::addColumn<bool>("EmptyFunction");
        QTest::addColumn<bool>("Accepted"); // result of the last application
        QTest::addColumn<QList<int>>("Defaults");
        QTest::addColumn<bool>("Custom"); // marked custom by the function

        // f(v, i) = v + 10 * i from the single default 3.
        QTest::newRow("single default gets per-index defaults")
            << false << 1 << false << true << QList<int>{3, 13, 23} << true;
        // Applied on top of the first result, the function would give {3, 23, 43}. The expected
        // list shows that a refused call changes nothing.
        QTest::newRow("second application refused, first kept")
            << false << 2 << false << false << QList<int>{3, 13, 23} << true;
        // An applied function would turn {1, 2, 3} into {1, 12, 23}, so an unchanged list proves
        // the refusal.
        QTest::newRow("per-index list refused and kept") << true << 1 << false << false << QList<int>{1, 2, 3} << false;
        QTest::newRow("empty function refused") << false << 1 << true << false << QList<int>{3, 3, 3} << false;
    }

    void defaultFunction()
    {
        QFETCH(bool, FromList);
        QFETCH(int, Applications);
        QFETCH(bool, EmptyFunction);
        QFETCH(bool, Accepted);
        QFETCH(QList<int>, Defaults);
        QFETCH(bool, Custom);

        QList<int> const List{1, 2, 3};
        T_FIXTURE Fx(3, FromList ? &List : nullptr);
        // Taken before any function is applied, because the expected flag below is this earlier
        // state or the row's Custom value. The test thus makes no assumption about the flag of a
        // variable built from a list.
        bool const CustomBefore = Fx.Var->GetStore()->HasCustomDefaultValue();
        // Stays empty in the row with EmptyFunction, which is how that row hands over a function
        // without a target.
        std::function<int(int const &, int)> Fct;
        if (!EmptyFunction)
            Fct = [](int const &Value, int Index) { return Value + 10 * Index; };
        bool Result = false;
        for (int i = 0; i < Applications; ++i)
            Result = Fx.Var->ApplyDefaultFunction(Fct);
        QCOMPARE(Result, Accepted);
        QCOMPARE(Fx.Defaults(), Defaults);
        QCOMPARE(Fx.Var->GetStore()->HasCustomDefaultValue(), Custom || CustomBefore);
        // Either source of per-index defaults sets this flag: a list given at construction or an
        // accepted function.
        QCOMPARE(Fx.Var->GetStore()->HasMultipleDefaultValues(), FromList || Custom);
        // The store compares values with the defaults now in force: writing an
        // index's default back leaves nothing stored.
        QCOMPARE(Fx.Var->LinearGetVarSignedValue(Src, 2), Defaults.at(2));
        // 50 differs from the default at index 2 in each row (23 or 3), so index 2 must be listed
        // until its own default is written back.
        Fx.Var->LinearSetVarSigned(Src, 50, 2);
        QCOMPARE(Fx.Var->GetAllLinearIndexDifferentsFromDefault(QString()), QList<int>{2});
        Fx.Var->LinearSetVarSigned(Src, Defaults.at(2), 2);
        QVERIFY(Fx.Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty());
    }

    // A function that does not look at the index, run once through the
    // variable: the same defaults, flags and JSON form as at every index.
    void uniformDefaultFunction()
    {
        // Two equal variables take the two routes: one applies the function index by index, the
        // other applies it once for all items. Their results must not be distinguishable.
        T_FIXTURE PerIndex(3), Uniform(3);
        std::function<int(int const &, int)> const Fct = [](int const &Value, int) { return Value + 4; };
        QVERIFY(PerIndex.Var->ApplyDefaultFunction(Fct));
        QVERIFY(Uniform.Var->ApplyUniformDefaultFunction(Fct));
        // 3 + 4 = 7 at each of the three indexes; the function ignores its index argument, which
        // the uniform route relies on.
        QCOMPARE(Uniform.Defaults(), (QList<int>{7, 7, 7}));
        QCOMPARE(QJsonDocument(Uniform.Var->ToJson()).toJson(), QJsonDocument(PerIndex.Var->ToJson()).toJson());
        // Three equal defaults still count as multiple ones, so the flag tells how the defaults
        // came about and not whether they differ.
        QVERIFY(Uniform.Var->HasMultipleDefaultValues());
        // One accepted application, here the uniform one, closes both routes. A second would
        // otherwise raise the defaults to 11.
        QVERIFY(!Uniform.Var->ApplyDefaultFunction(Fct));
        QVERIFY(!Uniform.Var->ApplyUniformDefaultFunction(Fct));
        QList<int> const ListDefaults{1, 2, 3};
        T_FIXTURE List(0, &ListDefaults);
        QVERIFY(!List.Var->ApplyUniformDefaultFunction(Fct));
        QCOMPARE(List.Defaults(), (QList<int>{1, 2, 3}));
        Uniform.Var->LinearSetVarSigned(Src, 50, 2);
        QCOMPARE(Uniform.Var->GetAllLinearIndexDifferentsFromDefault(QString()), QList<int>{2});
        // 7 is the default set by the function, not the 3 given at construction, so this write
        // must clear the difference.
        Uniform.Var->LinearSetVarSigned(Src, 7, 2);
        QVERIFY(Uniform.Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty());
    }
};

DRX_TEST(TestSetters)

#include "tst_setters.moc"
