/*
 * Turns the decoded status of any EDID holder into one line of text and builds the expected line
 * in the same format. Vars() picks the variables of the holder kind, Status() reads them, and
 * Expected() formats given values; both end in Join(), so the two texts can differ only in their
 * values. Decode() sends raw bytes to the decoder of the same kind, after which Status() shows the
 * outcome.
 */
#include "edid_status.h"

#include "edid_fixture.h"

#include "EDID/EDID_ClassBankManager.h"
#include "EDID/EDID_ClassBankRequestManager.h"
#include "EDID/EDID_ClassEdidInRequestManager.h"
#include "EDID/EDID_ClassEdidMocRequestManager.h"
#include "EDID/EDID_ClassEdidOutputRequestManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QStringList>

namespace
{
// Filled by position from EDID_TEST_VARS, so the members and the macro must keep the same order.
// Several neighbours share a type, and swapping two of those would still compile.
struct T_VARS
{
    CLASS_VARS_STRING *Pref;
    CLASS_VARS_UNSIGNED<unsigned int> *Hash;
    CLASS_VARS_STRING *Product;
    CLASS_VARS_STRING *Hid;
    CLASS_VARS_UNSIGNED<unsigned int> *Serial;
    CLASS_VARS_BOOL_ARRAY *Available;
    CLASS_VARS_BOOL_ARRAY *Validity;
    CLASS_VARS_SIGNED<int> *Type;
    CLASS_VARS_STRING *ExtPref;
    CLASS_VARS_BOOL *Hdmi;
    CLASS_VARS_BOOL *Audio;
    CLASS_VARS_BOOL *Hdr;
};

// Pastes the prefix onto each variable name: xEDID_IN_ gives xEDID_IN_HASHCODE_Desc, for example.
// A holder kind must have all twelve variables to be usable here.
#define EDID_TEST_VARS(P)                                                                                        \
    T_VARS                                                                                                       \
    {                                                                                                            \
        P##PREF_FORMAT_NAME_Desc, P##HASHCODE_Desc, P##PRODUCT_NAME_Desc, P##HID_Desc, P##SERIALNUM_Desc,        \
            P##EXTENSION_AVAILABLE_Desc, P##EXTENSION_VALIDITY_Desc, P##EXTENSION_TYPE_Desc,                     \
            P##EXT_PREF_FORMAT_NAME_Desc, P##IS_HDMI_COMPAT_Desc, P##IS_AUDIO_COMPAT_Desc, P##IS_HDR_COMPAT_Desc \
    }

T_VARS Vars(EdidTest::T_HOLDER Kind)
{
    switch (Kind)
    {
    case EdidTest::BANK:
        return EDID_TEST_VARS(xEDID_BANK_);
    case EdidTest::REQUEST:
        return EDID_TEST_VARS(xEDID_BANK_REQ_);
    case EdidTest::INPUT:
        return EDID_TEST_VARS(xEDID_IN_);
    case EdidTest::MOC:
        return EDID_TEST_VARS(xEDID_MOC_);
    case EdidTest::OUTPUT:
        // Leaves the switch for the return below, so that the function returns a value on every
        // path.
        break;
    }
    return EDID_TEST_VARS(xEDID_OUT_);
}

QString Bits(QBitArray const &Bits)
{
    QString Text;
    // Bit 0 is written first, so an array with only its first bit set reads "100".
    for (int i = 0; i < Bits.size(); ++i)
        Text += Bits.testBit(i) ? '1' : '0';
    return Text;
}

QString Join(QStringList const &Items, QStringList const &Blocks)
{
    return (Items + Blocks).join('|');
}
} // namespace

QString EdidTest::Status(T_HOLDER Kind, int Holder)
{
    T_VARS const V = Vars(Kind);
    // The editing area exists once, so its index is 0 whatever the caller passes.
    int const H = Kind == REQUEST ? 0 : Holder;
    QStringList Items{V.Pref->LinearGetString(Int(), H),
                      QString::number(V.Hash->LinearGetVarUnsignedValue(Int(), H)),
                      V.Product->LinearGetString(Int(), H),
                      V.Hid->LinearGetString(Int(), H),
                      QString::number(V.Serial->LinearGetVarUnsignedValue(Int(), H)),
                      Bits(V.Available->LinearGetBoolArrayValue(Int(), H)),
                      Bits(V.Validity->LinearGetBoolArrayValue(Int(), H))};
    QStringList Blocks;
    for (int Block = 0; Block < 3; ++Block)
    {
        // Per-block variables hold three consecutive entries for each holder: block 2 of slot 105
        // is at 3 * 105 + 2 = 317. The seven items above use the holder's index directly.
        int const L = 3 * H + Block;
        Blocks << QString::number(V.Type->LinearGetVarSignedValue(Int(), L)) + ":" +
                      V.ExtPref->LinearGetString(Int(), L) + ":" + (V.Hdmi->LinearGetBoolValue(Int(), L) ? "1" : "0") +
                      (V.Audio->LinearGetBoolValue(Int(), L) ? "1" : "0") +
                      (V.Hdr->LinearGetBoolValue(Int(), L) ? "1" : "0");
    }
    return Join(Items, Blocks);
}

QString EdidTest::Expected(QString const &Pref, unsigned int Hash, QString const &Product, QString const &Hid,
                           unsigned int Serial, QString const &Available, QString const &Validity, QStringList Blocks)
{
    // Missing blocks are filled with the text of an unused one: type 0, no name, three flags off.
    // Callers thus list only the blocks they expect to be present.
    while (Blocks.size() < 3)
        Blocks << "0::000";
    return Join({Pref, QString::number(Hash), Product, Hid, QString::number(Serial), Available, Validity}, Blocks);
}

QString EdidTest::Empty()
{
    // The result is "|0|||0|000|000|0::000|0::000|0::000", where the empty fields are the three
    // missing texts.
    return Expected(QString(), 0, QString(), QString(), 0, "000", "000", {});
}

bool EdidTest::Decode(T_HOLDER Kind, QByteArray const &Data, int Holder, int SizeCode)
{
    switch (Kind)
    {
    case BANK:
        EdidBank_UpdateSlotInfo(Data, Holder, SizeCode);
        break;
    case REQUEST:
        // Only this decoder's result is passed on, and Holder is not used. The other kinds return
        // true even when the bytes were rejected, so their outcome has to be read through
        // Status().
        return EdidBankRequest_UpdateInfo(Data, SizeCode);
    case INPUT:
        EdidIn_UpdatePlugInfo(Data, Holder, 0, SizeCode);
        break;
    case MOC:
        EdidMoc_UpdatePlugInfo(Data, Holder, 0, SizeCode);
        break;
    case OUTPUT:
        EdidOut_UpdatePlugInfo(Data, Holder, 0, SizeCode);
        break;
    }
    return true;
}
