/*
 * Builds a complete set of variables in memory for tests to pick from by short name or walk in
 * creation order. The constructor makes each one, mostly through small builders that fill in the
 * long argument lists, and hands it to Add, which records it. Identifiers come from the number of
 * variables recorded so far, so the order of creation decides them. Name maps and enum descriptors
 * live in the same object as the variables that point to them, and the destructor frees the
 * variables first. A separate helper turns text into bit arrays.
 */
#ifndef FORMS_FIXTURE_H
#define FORMS_FIXTURE_H

// A variable of every kind (and of the kinds' variants: enumerated, bit
// field, element types, wire widths), each with a QVP code of its own.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QBitArray>
#include <QMap>
#include <QStringList>

#include <limits>
#include <memory>

namespace Forms
{
// The kinds, by the name the rows give them:
//   B bool; U unsigned 0..300 (DWORD); UF unsigned, whole range; UB unsigned
//   BYTE; UW unsigned WORD; UN unsigned OFF/ON/AUTO; UQ unsigned of the
//   metatype QVariant; UO unsigned of no metatype; S signed -100..100; SN
//   signed -1..2 named; SB signed SBYTE; F float -10..10; FN float 0..3
//   named; T text of 4; BA 4 bits; BF 4 bits f0..f3 sent as a bit field; BY
//   3 bytes 0..200; BN 2 bytes named; VU 2 unsigned elements 0..70000; VN 2
//   int elements 0..2 named; VT 2 texts of 4; VD 2 double elements -1..1;
//   ST a structure {int 0..10, text of 4}.
struct Fixture
{
    // Every variable reads and writes for external clients.
    static constexpr unsigned int ReadWrite = VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    // Declared before Modes, because members are built in order of declaration and Modes receives
    // this map's address; destruction runs the other way round.
    QMap<int, QString> const ModeNames{{0, "OFF"}, {1, "ON"}, {2, "AUTO"}};
    QMap<int, QString> const FlagNames{{0, "f0"}, {1, "f1"}, {2, "f2"}, {3, "f3"}};
    CLASS_VARS_ENUM Modes{"ENUM_MODE", &ModeNames, &ModeNames, nullptr, 0};
    CLASS_VARS_ENUM Flags{"ENUM_FLAG", &FlagNames, &FlagNames, nullptr, 0};
    // For lookup only; List is what owns the variables.
    QMap<QString, CLASS_VARS *> ByName;
    QList<CLASS_VARS *> List;

    Fixture()
    {
        unsigned int const Max = std::numeric_limits<unsigned int>::max();
        // Both Id() calls give the same number, as List grows only once Add runs: B gets 40000
        // twice, and U then gets 40001 twice.
        Add("B", new CLASS_VARS_BOOL(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", "xB", ReadWrite, false, true, nullptr,
                                     nullptr, "Kb", "Kb", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, "BOOL"));
        Add("U", Unsigned("Ku", 0u, 300u, 5u, nullptr, "DWORD"));
        Add("UF", Unsigned("Kuf", 0u, Max, 0u, nullptr, "DWORD"));
        Add("UB", Unsigned("Kub", 0u, 255u, 0u, nullptr, "BYTE"));
        Add("UW", Unsigned("Kuw", 0u, 65535u, 0u, nullptr, "WORD"));
        // The range 0 to 2 matches the three names exactly, so each legal value has one.
        Add("UN", Unsigned("Kun", 0u, 2u, 0u, &Modes, "DWORD"));
        Add("UQ", Unsigned("Kuq", 0u, 10u, 0u, nullptr, "QVARIANT"));
        Add("UO", Unsigned("Kuo", 0u, 10u, 0u, nullptr, "ODD"));
        Add("S", Signed("Ks", -100, 100, 0, nullptr, "SDWORD"));
        // The minimum, -1, is legal but has no name in Modes.
        Add("SN", Signed("Ksn", -1, 2, 0, &Modes, "SDWORD"));
        Add("SB", Signed("Ksb", -100, 100, 0, nullptr, "SBYTE"));
        Add("F", Float("Kf", -10.0f, 10.0f, nullptr));
        // Here the top of the range, 3, is the value without a name.
        Add("FN", Float("Kfn", 0.0f, 3.0f, &Modes));
        Add("T", new CLASS_VARS_STRING(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", "xT", ReadWrite, QString("x"), true,
                                       nullptr, nullptr, "Kt", "Kt", 1, 1, "", nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 4, "STRING"));
        // BA and BF both have four bits; BF adds the flag names and the bit field switch.
        Add("BA", Bits("Kba", nullptr, false));
        Add("BF", Bits("Kbf", &Flags, true));
        Add("BY", Bytes("Kby", 0, 200, nullptr, 3));
        Add("BN", Bytes("Kbn", 0, 2, &Modes, 2));
        // The limit of 70000 is above 65535, so an element can need more than 16 bits. The
        // unsigned literals make the variants UInt, in line with the base type passed.
        Add("VU",
            Elements("Kvu", QVariant(0u), QVariant(70000u), QVariant(3u), nullptr, 1, QMetaType::UInt, "TAB_DWORD"));
        Add("VN", Elements("Kvn", QVariant(0), QVariant(2), QVariant(1), &Modes, 1, QMetaType::Int, "TAB_SDWORD"));
        // Text has no numeric range, so minimum and maximum are invalid variants and the length of
        // 4 is the limit given.
        Add("VT", Elements("Kvt", QVariant(), QVariant(), QVariant(QString("t")), nullptr, 4, QMetaType::QString,
                           "TAB_STRING"));
        // Limits and default are exact in binary, so comparing them brings no rounding error.
        Add("VD", Elements("Kvd", QVariant(-1.0), QVariant(1.0), QVariant(0.25), nullptr, 1, QMetaType::Double,
                           "TAB_DOUBLE"));
        Add("ST", new CLASS_VARS_STRUCT(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", "xST", ReadWrite,
                                        {QVariant(0), QVariant(QString())}, {QVariant(10), QVariant(QString())},
                                        {QVariant(1), QVariant(QString("s"))}, {QVariant(0), QVariant(4)}, {"I", "T"},
                                        true, nullptr, nullptr, "Kst", "Kst", 1, 1, "", nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, 2, "STRUCT"));
    }
    // Runs before the members are destroyed, so the enums and their maps still exist while the
    // variables go.
    ~Fixture() { qDeleteAll(List); }

    // An unknown name gives a null pointer, not a new entry.
    CLASS_VARS *operator[](QString const &Name) const { return ByName.value(Name); }

private:
    // Identifier and CommID of the next variable.
    unsigned int Id() const { return unsigned(40000 + List.size()); }
    // Takes ownership of Var and moves Id() on by one. Names should be unique: a repeated one
    // would replace the entry in ByName, though both variables would stay in List and be freed.
    void Add(QString const &Name, CLASS_VARS *Var)
    {
        ByName.insert(Name, Var);
        List.append(Var);
    }
    // Code + 1 skips the first character, so "Kuf" gives the name "xuf"; Code must therefore not
    // be empty.
    CLASS_VARS *Unsigned(char const *Code, unsigned int Min, unsigned int Max, unsigned int Default,
                         CLASS_VARS_ENUM const *Enum, char const *Info)
    {
        // The C++ type is unsigned int for BYTE and WORD too; those differ only in their range and
        // the Info text.
        return new CLASS_VARS_UNSIGNED<unsigned int>(
            Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1), ReadWrite, Min, Max, Default, true,
            nullptr, nullptr, Code, Code, 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, Info);
    }
    CLASS_VARS *Signed(char const *Code, int Min, int Max, int Default, CLASS_VARS_ENUM const *Enum, char const *Info)
    {
        return new CLASS_VARS_SIGNED<int>(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1),
                                          ReadWrite, Min, Max, Default, true, nullptr, nullptr, Code, Code, 1, 1, "",
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, Info);
    }
    // There is no default parameter: Min is passed again in its place, so F defaults to -10 and FN
    // to 0.
    CLASS_VARS *Float(char const *Code, float Min, float Max, CLASS_VARS_ENUM const *Enum)
    {
        return new CLASS_VARS_FLOAT(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1), ReadWrite,
                                    Min, Max, Min, true, nullptr, nullptr, Code, Code, 1, 1, "", nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, Enum, "FLOAT");
    }
    // The size is fixed at 4, which is also the number of names in Flags.
    CLASS_VARS *Bits(char const *Code, CLASS_VARS_ENUM const *Enum, bool Field)
    {
        return new CLASS_VARS_BOOL_ARRAY(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1),
                                         ReadWrite, false, true, nullptr, nullptr, Code, Code, 1, 1, "", nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, Enum, 4, Field, "TAB_BOOL");
    }
    // Min doubles as the default here as well; Count is the number of bytes.
    CLASS_VARS *Bytes(char const *Code, unsigned char Min, unsigned char Max, CLASS_VARS_ENUM const *Enum,
                      unsigned int Count)
    {
        return new CLASS_VARS_BYTE_ARRAY(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1),
                                         ReadWrite, Min, Max, Min, true, nullptr, nullptr, Code, Code, 1, 1, "",
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, Count, "TAB_BYTE");
    }
    // Makes two elements each time. Base must agree with the type held by the variants, and Chars
    // matters for text, with the other kinds passing 1.
    CLASS_VARS *Elements(char const *Code, QVariant const &Min, QVariant const &Max, QVariant const &Default,
                         CLASS_VARS_ENUM const *Enum, unsigned short Chars, QMetaType::Type Base, char const *Info)
    {
        return new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), "VAR_TYPE_EXTERNAL", "G", "S", QString("x") + (Code + 1),
                                            ReadWrite, Min, Max, Default, true, nullptr, nullptr, Code, Code, 1, 1, "",
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, 2, Chars, Base,
                                            Info);
    }
};

// The first character is bit 0, so "1010" sets bits 0 and 2. Any character other than '1' leaves
// its bit clear, and empty text gives an empty array. Inside Fixture the plain name Bits means the
// member that makes a variable, not this function.
inline QBitArray Bits(char const *Text)
{
    QBitArray Array(int(qstrlen(Text)));
    for (int i = 0; i < Array.size(); ++i)
        Array.setBit(i, Text[i] == '1');
    return Array;
}
} // namespace Forms

#endif
