/*
 * Checks who may read and write public variables: the process-wide switch decides first, then the
 * source tag and the variable's flags. The cases pick variables from the catalogue by flag word,
 * write a value that differs from the default, and watch the change signal, the stored value, the
 * error trace and the send registries, whose callbacks append to Log. init() sets the switch off
 * and empties Log and the trace before each case or data row. cleanup() brings changed variables
 * back to their defaults, which the next one relies on.
 */
#include "drxtest.h"
#include "public_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Public.h"

#include <QBitArray>
#include <QSignalSpy>

namespace
{
// A value of the variable's class that differs from its default at position 0.
QVariant OtherValue(CLASS_VARS *Var)
{
    QVariant const Default = Var->LinearGetDefaultValue(0);
    int const Size = Var->GetItemArrayCount();
    switch (Var->GetItemType())
    {
    case CLASS_VARS::BOOL:
        return QVariant(!Default.toBool());
    case CLASS_VARS::STRING:
        return QVariant(QString("A"));
    case CLASS_VARS::BOOL_ARRAY:
    {
        // Needs an array size of at least one, because setBit(0) on an empty array is out of
        // range.
        QBitArray Bits(Size);
        Bits.setBit(0);
        return QVariant(Bits);
    }
    case CLASS_VARS::BYTE_ARRAY:
        return QVariant(QByteArray(Size, char(Var->GetMaxValue().toUInt())));
    case CLASS_VARS::VARIANT_ARRAY:
    {
        QVariantList List;
        for (int I = 0; I < Size; ++I)
            List << Var->GetMaxValue();
        return QVariant(List);
    }
    // Signed, unsigned and float variables take the maximum, or the minimum when the default
    // already is the maximum. This differs from the default as long as the range holds more than
    // one value.
    default:
        return Default == Var->GetMaxValue() ? Var->GetMinValue() : Var->GetMaxValue();
    }
}

// Returns the first match in catalogue order, or null. The flag word has to match as a whole, not
// bit by bit. Variables without a cache are passed over because they would not keep a written
// value for reading back.
CLASS_VARS *FirstWithFlags(unsigned int Flags, CLASS_VARS::T_TYPE Type)
{
    for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
        if (Var->GetFlags() == Flags && Var->GetItemType() == Type && Var->HasCache())
            return Var;
    return nullptr;
}

// File scope lets the callbacks below append without capturing anything.
QStringList Log;
} // namespace

class TestPublicPolicy : public QObject
{
    Q_OBJECT
    QList<std::function<void()>> Unregister;

private slots:
    void initTestCase()
    {
        // QSignalSpy and queued connections need the argument types of a signal to be known to the
        // meta-type system.
        qRegisterMetaType<SDWord>("SDWord");
        PublicFixture::Build();
        unsigned int const Set = VARSMANAGER_CallBackPublic_ExtSendSet_Register(
            [](CLASS_VARS *Var, QStringList const &Src, int Index, QVariant const &) {
                Log << "ExtSendSet " + Var->GetVarName() + " " + Src.first() + " " + QString::number(Index);
            });
        unsigned int const IntSet = VARSMANAGER_CallBackPublic_IntSendSet_Register(
            [](CLASS_VARS *Var, QStringList const &Src, int Index, QVariant const &) {
                Log << "IntSendSet " + Var->GetVarName() + " " + Src.first() + " " + QString::number(Index);
            });
        unsigned int const Get =
            VARSMANAGER_CallBackPublic_IntSendGet_Register([](CLASS_VARS *Var, QStringList const &Src, int Index) {
                Log << "IntSendGet " + Var->GetVarName() + " " + Src.first() + " " + QString::number(Index);
            });
        // The ids are copied into the closures, since the locals are gone by the time
        // cleanupTestCase runs them.
        Unregister << [Set] { VARSMANAGER_CallBackPublic_ExtSendSet_Unregister(Set); } << [IntSet] {
            VARSMANAGER_CallBackPublic_IntSendSet_Unregister(IntSet);
        } << [Get] { VARSMANAGER_CallBackPublic_IntSendGet_Unregister(Get); };
    }
    void cleanupTestCase()
    {
        for (auto const &Fct : Unregister)
            Fct();
        VarsHelpers_EnablePublicComm(false);
    }
    void init()
    {
        VarsHelpers_EnablePublicComm(false);
        Log.clear();
        PublicFixture::TakeErrors();
    }
    void cleanup()
    {
        // Put every touched variable back to its default for the next case.
        VarsHelpers_EnablePublicComm(true);
        // Changed variables are found by comparison with their defaults. The switch has to be on
        // for this loop, or the EXTERN reset would be refused like any other write.
        for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
            if (!Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty())
                Var->ResetVar(VAR_EVT_SRC_EXTERN);
        VarsHelpers_EnablePublicComm(false);
        PublicFixture::TakeErrors();
    }

    // With the switch off nothing reaches any public variable, and nothing is traced.
    void switchOffRefusesEverything()
    {
        QVERIFY(!VarsHelpers_PublicCommIsEnable());
        QList<QStringList> const Sources{VAR_EVT_SRC_EXTERN,       VAR_EVT_SRC_COM_INTERN,
                                         VAR_EVT_SRC_DIESE_INTERN, VAR_EVT_SRC_FAV,
                                         VAR_EVT_SRC_TPP,          VAR_EVT_SRC_INIT,
                                         VAR_EVT_SRC_DEBUG,        VAR_EVT_SRC_MTVW,
                                         VAR_EVT_SRC_INTERNAL,     QStringList{"EXTERN", "peer"}};
        int Changes = 0;
        for (CLASS_VARS *Var : VAR_PUBLIC_Desc_List)
        {
            // One spy per variable covers all ten sources. Both a write and a read are tried, so a
            // trace left by either would show up in the check after the loop.
            QSignalSpy Spy(Var, &CLASS_VARS::SIGNAL_NewValueEvent);
            QVariant const Other = OtherValue(Var);
            for (QStringList const &Source : Sources)
            {
                Var->LinearSet(Source, Other, 0);
                Var->LinearGet(Source, 0);
            }
            Changes += Spy.count();
            QVERIFY2(Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty(), qPrintable(Var->GetVarName()));
        }
        QCOMPARE(Changes, 0);
        QVERIFY(Log.isEmpty());
        // A refusal by the switch is silent, unlike a refusal by source tag in switchOn, which is
        // traced.
        QCOMPARE(PublicFixture::TakeErrors(), QStringList());
        QCOMPARE(static_cast<CLASS_VARS_SIGNED<int> *>(VAR_PUBLIC_Desc_List.first())
                     ->LinearGetVarSigned(VAR_EVT_SRC_EXTERN, 0),
                 2147483647);
    }

    // With the switch on: who may read and who may write, by source tag and flag bit 5.
    void switchOn_data()
    {
        QTest::addColumn<unsigned int>("flags");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        // The enum travels as int because a data column needs a type known to the meta-type
        // system; switchOn casts it back.
        int const Signed = CLASS_VARS::SIGNED, Bool = CLASS_VARS::BOOL;
        // Four flag words by ten sources give 40 rows. 0x180 is looked up among BOOL variables,
        // the others among SIGNED ones.
        for (unsigned int Flags : {0x401E1u, 0x401A1u, 0x181u, 0x180u})
        {
            int const Type = Flags == 0x180u ? Bool : Signed;
            QString const F = QString::number(Flags, 16);
            // True for 0x401E1 and 0x401A1, false for 0x181 and 0x180, whose "com" rows may
            // therefore write but not read.
            bool const ComReads = (Flags & VAR_FLAG_READ_COM_INTERN) != 0;
            QTest::newRow(qPrintable(F + " extern")) << Flags << Type << QStringList{"EXTERN", "7"} << true << true;
            QTest::newRow(qPrintable(F + " fav")) << Flags << Type << VAR_EVT_SRC_FAV << true << true;
            QTest::newRow(qPrintable(F + " tpp")) << Flags << Type << VAR_EVT_SRC_TPP << true << true;
            QTest::newRow(qPrintable(F + " diese")) << Flags << Type << VAR_EVT_SRC_DIESE_INTERN << true << true;
            QTest::newRow(qPrintable(F + " com")) << Flags << Type << VAR_EVT_SRC_COM_INTERN << ComReads << true;
            QTest::newRow(qPrintable(F + " init")) << Flags << Type << VAR_EVT_SRC_INIT << false << false;
            QTest::newRow(qPrintable(F + " debug")) << Flags << Type << VAR_EVT_SRC_DEBUG << false << false;
            QTest::newRow(qPrintable(F + " internal")) << Flags << Type << VAR_EVT_SRC_INTERNAL << false << false;
            QTest::newRow(qPrintable(F + " mtvw")) << Flags << Type << VAR_EVT_SRC_MTVW << false << false;
            QTest::newRow(qPrintable(F + " diese extern"))
                << Flags << Type << VAR_EVT_SRC_DIESE_EXTERN << false << false;
        }
    }
    void switchOn()
    {
        QFETCH(unsigned int, flags);
        QFETCH(int, type);
        QFETCH(QStringList, sources);
        QFETCH(bool, read);
        QFETCH(bool, write);
        CLASS_VARS *Var = FirstWithFlags(flags, CLASS_VARS::T_TYPE(type));
        QVERIFY(Var != nullptr);
        VarsHelpers_EnablePublicComm(true);
        QString const Name = Var->GetVarName();
        QString const Tag = sources.first();
        QVariant const Other = OtherValue(Var);
        QSignalSpy Spy(Var, &CLASS_VARS::SIGNAL_NewValueEvent);

        Var->LinearSet(sources, Other, 0);
        // An accepted write gives exactly one signal and one index that differs from the default;
        // a refused one gives neither.
        QCOMPARE(Spy.count(), write ? 1 : 0);
        QCOMPARE(Var->GetAllLinearIndexDifferentsFromDefault(QString()).size(), write ? 1 : 0);
        QStringList Expected;
        if (!write)
            Expected << "VarsOnBeforeSet Write access not allowed on " + Name + " by " + Tag;
        // TakeErrors also empties the trace, so the check after the read sees only what the read
        // wrote.
        QCOMPARE(PublicFixture::TakeErrors(), Expected);

        QVariant const Read = Var->LinearGet(sources, 0);
        Expected.clear();
        if (!read)
            Expected << "VarsOnBeforeGet Read access not allowed on " + Name + " by " + Tag;
        QCOMPARE(PublicFixture::TakeErrors(), Expected);
        // Compared only when both are allowed: a refused write leaves the default in place, and a
        // refused read does not give the stored value.
        if (read && write)
            QCOMPARE(Read, Other);
        if (!read && type == CLASS_VARS::SIGNED)
            QCOMPARE(Read.toInt(), 2147483647);
    }

    // Equal writes: a change only where flag bit 0 is clear.
    void equalWrite_data()
    {
        QTest::addColumn<unsigned int>("flags");
        QTest::addColumn<int>("signals");
        // The last hex digit decides: with 1, bit 0 is set and an equal write passes without a
        // signal; with 0 the same write still signals once.
        QTest::newRow("0x401E1 compares") << 0x401E1u << 0;
        QTest::newRow("0x401A1 compares") << 0x401A1u << 0;
        QTest::newRow("0x401E0 forced") << 0x401E0u << 1;
        QTest::newRow("0x401A0 forced") << 0x401A0u << 1;
    }
    void equalWrite()
    {
        QFETCH(unsigned int, flags);
        CLASS_VARS *Var = FirstWithFlags(flags, CLASS_VARS::SIGNED);
        // BOOL is the second choice for a flag word that no SIGNED variable with a cache carries.
        if (Var == nullptr)
            Var = FirstWithFlags(flags, CLASS_VARS::BOOL);
        QVERIFY(Var != nullptr);
        VarsHelpers_EnablePublicComm(true);
        QSignalSpy Spy(Var, &CLASS_VARS::SIGNAL_NewValueEvent);
        // cleanup() keeps the variable at its default between rows, so writing the default is the
        // equal write.
        Var->LinearSet(VAR_EVT_SRC_EXTERN, Var->LinearGetDefaultValue(0), 0);
        QTEST(int(Spy.count()), "signals");
        QCOMPARE(PublicFixture::TakeErrors(), QStringList());
    }

    // Which send registries an allowed access reaches.
    void registries()
    {
        CLASS_VARS *Var = FirstWithFlags(0x401E1u, CLASS_VARS::SIGNED);
        QVERIFY(Var != nullptr);
        QString const Name = Var->GetVarName();
        QVariant const Other = OtherValue(Var);
        VarsHelpers_EnablePublicComm(true);
        Var->LinearSet(QStringList{"EXTERN", "7"}, Other, 0);
        Var->LinearGet(QStringList{"EXTERN", "7"}, 0);
        QCOMPARE(Log, (QStringList{"IntSendSet " + Name + " EXTERN 0", "IntSendGet " + Name + " EXTERN 0"}));
        Log.clear();
        // The variable holds Other here, so the first write back to the default is a real change
        // and the second an equal one. The COM INTERN read and both DIESE INTERN accesses add
        // nothing to Log.
        Var->LinearSet(VAR_EVT_SRC_COM_INTERN, Var->LinearGetDefaultValue(0), 0);
        Var->LinearSet(VAR_EVT_SRC_COM_INTERN, Var->LinearGetDefaultValue(0), 0);
        Var->LinearGet(VAR_EVT_SRC_COM_INTERN, 0);
        Var->LinearSet(VAR_EVT_SRC_DIESE_INTERN, Other, 0);
        Var->LinearGet(VAR_EVT_SRC_DIESE_INTERN, 0);
        // The equal second write reports the current value to the same registry.
        QCOMPARE(Log, (QStringList{"ExtSendSet " + Name + " COM INTERN 0", "ExtSendSet " + Name + " COM INTERN 0"}));
        Log.clear();
        VarsHelpers_EnablePublicComm(false);
        // Other is stored since the DIESE INTERN write, so this would be a real change if the
        // switch were on.
        Var->LinearSet(VAR_EVT_SRC_COM_INTERN, Var->LinearGetDefaultValue(0), 0);
        QVERIFY(Log.isEmpty());
    }
};

DRX_TEST(TestPublicPolicy)
#include "tst_public_policy.moc"
