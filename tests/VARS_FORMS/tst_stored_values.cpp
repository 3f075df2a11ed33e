// Stored values translated onto live variables of every array kind and of
// the scalars, with and without enumerations that number their names
// differently: what the bank recall and the archive import write.

#include "drxtest.h"
#include "drxtraces.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <memory>

namespace
{
// The same source goes to the setters and to the translation, so the value read back is the one
// the test has just stored.
QStringList const Src{"MEM"};
// Names tie a stored number to a live one: A moves from 0 to 1, B from 1 to 5 and C from 2 to 0,
// while D has no live number. X, Y and Z exist only in the live map. The expected values of the
// enumerated cases below all follow from these two maps.
QMap<int, QString> const StoredNames{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
QMap<int, QString> const LiveNames{{0, "C"}, {1, "A"}, {2, "X"}, {3, "Y"}, {4, "Z"}, {5, "B"}};
// Both enumerations carry the name ENUM_S and differ only in their maps. They are built from the
// addresses of those maps, which stand above them because objects at namespace scope are built in
// the order of their declaration.
CLASS_VARS_ENUM const StoredEnum("ENUM_S", &StoredNames, nullptr, nullptr, 0);
CLASS_VARS_ENUM const LiveEnum("ENUM_S", &LiveNames, nullptr, nullptr, 0);

// The caller owns the variable returned. A null Enum gives a plain number, and Default is what the
// variable answers until it is set.
CLASS_VARS_UNSIGNED<unsigned int> *Unsigned(CLASS_VARS_ENUM const *Enum, unsigned int Default = 0)
{
    return new CLASS_VARS_UNSIGNED<unsigned int>(1, 1, "T", "G", "S", "U", 0, 0u, 10u, Default, true, nullptr, nullptr,
                                                 "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 Enum, "DWORD");
}
// Default fills the Count elements until they are set. Giving the two sides of a translation
// different defaults shows which side an element was filled from. The caller owns the result.
CLASS_VARS_BYTE_ARRAY *Bytes(CLASS_VARS_ENUM const *Enum, unsigned int Count, unsigned char Default)
{
    return new CLASS_VARS_BYTE_ARRAY(2, 2, "T", "G", "S", "Y", 0, 0, 255, Default, true, nullptr, nullptr, "", "", 0, 0,
                                     "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, Count, "TAB_BYTE");
}
} // namespace

class TestStoredValues : public QObject
{
    Q_OBJECT
private slots:
    void scalars()
    {
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Stored(Unsigned(&StoredEnum));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Live(Unsigned(&LiveEnum));
        // Stored 1 is "B", which the live enumeration numbers 5.
        Stored->LinearSetVarUnsigned(Src, 1, 0);
        QCOMPARE(TranslateVarValue(Live.get(), Stored.get(), 0, 0, Src), QVariant(5));
        Stored->LinearSetVarUnsigned(Src, 3, 0);
        // "D" has no live value: nothing is written.
        QVERIFY(!TranslateVarValue(Live.get(), Stored.get(), 0, 0, Src).isValid());
        // With an enumeration on one side only there are no names to match, so both directions
        // answer an invalid QVariant instead of passing the number through.
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain(Unsigned(nullptr));
        QVERIFY(!TranslateVarValue(Live.get(), Plain.get(), 0, 0, Src).isValid());
        QVERIFY(!TranslateVarValue(Plain.get(), Stored.get(), 0, 0, Src).isValid());
        // Plain2 is never set, so its default of 7 is what gets translated; without enumerations
        // the number passes unchanged.
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain2(Unsigned(nullptr, 7));
        QCOMPARE(TranslateVarValue(Plain.get(), Plain2.get(), 0, 0, Src), QVariant(7u));
        // Both flags start false, so the check below passes only if the call sets them.
        bool Count = false;
        bool Shape = false;
        GetSameIndexesStatus(Plain.get(), Plain2.get(), Count, Shape);
        QVERIFY(Count && Shape);
    }

    void byteArrays()
    {
        // The fill values 1 and 9 differ on purpose: the two elements that Short cannot give must
        // come out as 9, the default of the live variable, and not as 1.
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> Short(Bytes(nullptr, 4, 1));
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> Long(Bytes(nullptr, 6, 9));
        Short->LinearSetByteArray(Src, QByteArray("\x02\x03\x04\x05", 4), 0);
        QCOMPARE(TranslateVarValue(Long.get(), Short.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x02\x03\x04\x05\x09\x09", 6));
        // The other way round the live variable is the shorter one: its four elements are taken
        // from the front and the stored 6 and 7 are dropped.
        Long->LinearSetByteArray(Src, QByteArray("\x02\x03\x04\x05\x06\x07", 6), 0);
        QCOMPARE(TranslateVarValue(Short.get(), Long.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x02\x03\x04\x05", 4));

        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> StoredNamed(Bytes(&StoredEnum, 2, 0));
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> LiveNamed(Bytes(&LiveEnum, 2, 4));
        // Stored 2 is "C", live 0. Stored 3 is "D", which has no live number, so that element
        // takes the live default 4. Unlike a scalar, an array with an unknown name is still
        // translated. The expected bytes need their explicit length because the first one is zero.
        StoredNamed->LinearSetByteArray(Src, QByteArray("\x02\x03", 2), 0);
        QCOMPARE(TranslateVarValue(LiveNamed.get(), StoredNamed.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x00\x04", 2));
        // A stored variable of another class is not read as a byte array.
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Other(Unsigned(nullptr));
        QVERIFY(!TranslateVarValue(Short.get(), Other.get(), 0, 0, Src).isValid());
    }

    void bitArrays()
    {
        CLASS_VARS_BOOL_ARRAY Stored(3, 3, "T", "G", "S", "M", 0, false, true, nullptr, nullptr, "", "", 0, 0, "",
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &StoredEnum, 4, false,
                                     "MAP_ENUM");
        CLASS_VARS_BOOL_ARRAY Live(3, 3, "T", "G", "S", "M", 0, false, true, nullptr, nullptr, "", "", 0, 0, "",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &LiveEnum, 6, false,
                                   "MAP_ENUM");
        QBitArray Bits(4);
        Bits.setBit(1); // B
        Bits.setBit(3); // D, unknown live
        Stored.LinearSetBoolArray(Src, Bits, 0);
        // The result has the live size of six bits, not the stored four. B moves from bit 1 to bit
        // 5, and the bit set for D leaves no trace in the result.
        QBitArray Expected(6);
        Expected.setBit(5);
        QCOMPARE(TranslateVarValue(&Live, &Stored, 0, 0, Src).toBitArray(), Expected);
    }

    void variantArrays()
    {
        CLASS_VARS_VARIANT_ARRAY Stored(4, 4, "T", "G", "S", "L", 0, QVariant(0), QVariant(10), QVariant(0), true,
                                        nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &StoredEnum, 3, 1, QMetaType::Int, "TAB_WORD");
        CLASS_VARS_VARIANT_ARRAY Live(4, 4, "T", "G", "S", "L", 0, QVariant(0), QVariant(10), QVariant(4), true,
                                      nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &LiveEnum, 3, 1, QMetaType::Int, "TAB_WORD");
        // Element by element: 1 is "B" and becomes 5, 2 is "C" and becomes 0, 3 is "D" and falls
        // back to the live default 4.
        Stored.LinearSetArray(Src, {1, 2, 3}, 0);
        QCOMPARE(TranslateVarValue(&Live, &Stored, 0, 0, Src).toList(), (QList<QVariant>{5, 0, 4}));
    }

    // Under enumerations only numbers are translated: an element of another
    // type keeps the live default, traced once per element.
    void variantArrayOtherElements()
    {
        // Nothing is stored into this variable, so both of its elements read as the default text
        // "a", which is no number to look up.
        CLASS_VARS_VARIANT_ARRAY Stored(4, 4, "T", "G", "S", "L", 0, QVariant(), QVariant(), QVariant(QString("a")),
                                        true, nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, &StoredEnum, 2, 4, QMetaType::QString, "TAB_STRING");
        CLASS_VARS_VARIANT_ARRAY Live(4, 4, "T", "G", "S", "L", 0, QVariant(0), QVariant(10), QVariant(4), true,
                                      nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &LiveEnum, 2, 1, QMetaType::Int, "TAB_WORD");
        QVariant Translated;
        // The translation runs inside the capture and hands its result out by reference, so the
        // value and the error lines come from one and the same call.
        QStringList const Traces =
            DrxTest::ErrorTraces([&] { Translated = TranslateVarValue(&Live, &Stored, 0, 0, Src); });
        QCOMPARE(Translated.toList(), (QList<QVariant>{4, 4}));
        QCOMPARE(Traces.size(), 2);
        // Only the start and the end of a line are compared; what stands between them may change
        // without failing the test.
        for (QString const &Trace : Traces)
            QVERIFY2(
                Trace.startsWith("MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers TranslateVarValue() ") &&
                    Trace.endsWith(" Unable to recall the variant array variable: L, only managing integer metatype"),
                qPrintable(Trace));
    }

    void strings()
    {
        // A text takes no enumeration, so one variable can serve as both the stored and the live
        // side. The value set differs from the default "x", which shows that the held text is
        // read.
        CLASS_VARS_STRING Text(5, 5, "T", "G", "S", "Str", 0, QString("x"), true, nullptr, nullptr, "", "", 0, 0, "",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, "STRING");
        Text.LinearSetString(Src, "yz", 0);
        QCOMPARE(TranslateVarValue(&Text, &Text, 0, 0, Src), QVariant(QString("yz")));
    }
};
DRX_TEST(TestStoredValues)

#include "tst_stored_values.moc"
