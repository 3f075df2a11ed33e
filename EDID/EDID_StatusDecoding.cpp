/*
 * Turns raw EDID bytes into the status variables of one holder. EdidStatus_Decode cuts the data to
 * the size code, parses it, resolves the holder to the linear index H and hands over to one of
 * three writers: valid, invalid, or invalid for the editing area. Per-extension values use a
 * second index, made of the holder's dimensions plus a block number. Null optional members of the
 * group switch steps off, and a non-null CheckStatus also selects the editing-area path.
 */
#include "EDID/EDID_StatusDecoding.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAdditionalCeaDataBlocks.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"
#include "QT_UTILS/UTILS_Crc.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"

namespace
{
// ENUM_EDID_EXTENSION_TYPE
constexpr int ExtensionTypeCea861 = 1;
constexpr int ExtensionTypeDisplayId = 6;
// ENUM_EDID_CHECK_STATUS
constexpr int CheckUnknown = 0;
constexpr int CheckValid = 1;
constexpr int CheckInvalid = 2;
constexpr int CheckPrefFormatInvalid = 3;
// Name published for a preferred timing that cannot be used.
QString const UnusablePrefFormatName = QStringLiteral("0x0 0Hz");
constexpr int BlockSize = 128;
// DisplayID data blocks read for the capabilities.
constexpr auto DisplayInterfaceTag = CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_DISPLAY_INTERFACE;
constexpr auto DisplayParametersTag = CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_DISPLAY_PARAMETERS;
constexpr auto CtaDataBlocksTag = CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_CEA_DATA_BLOCKS;
constexpr int AudioFeatureFlag = 7;

QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

struct T_CAPABILITIES
{
    bool Hdr = false;
    bool Hdmi = false;
    bool Audio = false;
};

// Static HDR metadata has priority: the dynamic metadata is consulted only when no static metadata
// can be read. An extension whose static metadata has neither EOTF bit 2 nor bit 3 set is
// therefore not HDR, even if it carries dynamic metadata as well.
T_CAPABILITIES CeaCapabilities(CLASS_EXTENSION_CEA_861 const &Cea)
{
    T_CAPABILITIES Caps;
    CLASS_EXTENSION_CEA_861::T_HDR_STATIC_METADATA Static;
    // The size test keeps testBit(3) inside the bit array.
    if (Cea.GetHdrStaticMetadata(Static, 0))
        Caps.Hdr = (Static.eotf.size() > 3) && (Static.eotf.testBit(2) || Static.eotf.testBit(3));
    else
    {
        QList<CLASS_EXTENSION_CEA_861::T_HDR_DYNAMIC_METADATA> Dynamic;
        Caps.Hdr = Cea.GetHdrDynamicMetadata(Dynamic, 0);
    }
    Caps.Hdmi = Cea.HasHDMI();
    CLASS_EXTENSION_CEA_861::T_MONITOR_SUPPORT Support;
    // The short circuit matters: Support is read only after the call has reported success.
    Caps.Audio = Cea.GetMonitorSupport(Support) && Support.basicAudio;
    return Caps;
}

// Hdr stays false on this path, because no HDR data is read from DisplayID blocks. Hdmi and Audio
// are ORed over the blocks, so one capable block is enough, and audio can come from either the
// display parameters or the embedded CTA data blocks.
T_CAPABILITIES DisplayIdCapabilities(CLASS_EXTENSION_DISPLAY_ID const &DisplayId)
{
    T_CAPABILITIES Caps;
    for (CLASS_DISPLAY_INTERFACE const *Block :
         DisplayId.GetDataBlocksOfTag<CLASS_DISPLAY_INTERFACE>(DisplayInterfaceTag))
        Caps.Hdmi = Caps.Hdmi || Block->GetDisplayInterfaceDecoded().isHdmi;
    for (CLASS_DISPLAY_PARAMETERS_BLOCK const *Block :
         DisplayId.GetDataBlocksOfTag<CLASS_DISPLAY_PARAMETERS_BLOCK>(DisplayParametersTag))
        Caps.Audio = Caps.Audio || Block->GetDisplayParametersDecoded().featureFlags[AudioFeatureFlag];
    for (CLASS_ADDITIONAL_CEA_DATA_BLOCKS const *Block :
         DisplayId.GetDataBlocksOfTag<CLASS_ADDITIONAL_CEA_DATA_BLOCKS>(CtaDataBlocksTag))
        Caps.Audio = Caps.Audio || Block->IsAudioSupported();
    return Caps;
}

QString ProductName(CLASS_EDID const &Edid)
{
    QList<CLASS_EDID::T_18_BYTES_DESCRIPTOR_BLOCK> const Positions =
        Edid.GetBlockDescriptorIndex(CLASS_EDID::DESCRIPTOR_PRODUCT_NAME);
    QString Name;
    // Only the first product name descriptor is read. Without one, or when it cannot be read, the
    // published name is empty.
    if (Positions.isEmpty() || !Edid.GetDisplayProductName(Name, Positions.first()))
        return QString();
    return Name;
}

// The holder's dimension values followed by the block.
std::vector<int> BlockValues(std::vector<int> const &Holder, int Block)
{
    // The block goes last, matching the order of the per-extension index: holder {3, 0} with block
    // 1 gives {3, 0, 1}.
    std::vector<int> Values(Holder);
    Values.push_back(Block);
    return Values;
}

// The per-extension writes of a listed extension, or the resets of an absent one.
void WriteExtension(T_EDID_STATUS_GROUP const &G, CLASS_ABSTRACT_EXTENSION const *Extension, int L)
{
    // Clears what an earlier EDID with more extensions may have left at this block.
    if (Extension == nullptr)
    {
        G.ExtPrefFormatName->LinearResetIndex(Int(), L);
        G.IsHdrCompat->LinearResetIndex(Int(), L);
        G.IsHdmiCompat->LinearResetIndex(Int(), L);
        G.IsAudioCompat->LinearResetIndex(Int(), L);
        G.ExtensionType->LinearResetIndex(Int(), L);
        return;
    }
    bool const IsCea = Extension->GetExtensionType() == CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_CEA_861;
    // Written before the validity test, so an invalid extension still shows its type while its
    // format name and capabilities are reset. Whatever is not CEA-861 is treated as DisplayID,
    // here and in the cast below, so the extension list must hold just these two kinds.
    G.ExtensionType->LinearSetVarSigned(Int(), IsCea ? ExtensionTypeCea861 : ExtensionTypeDisplayId, L);
    if (!Extension->IsValid())
    {
        G.ExtPrefFormatName->LinearResetIndex(Int(), L);
        G.IsHdrCompat->LinearResetIndex(Int(), L);
        G.IsHdmiCompat->LinearResetIndex(Int(), L);
        G.IsAudioCompat->LinearResetIndex(Int(), L);
        return;
    }
    T_CAPABILITIES Caps;
    if (IsCea)
    {
        auto const *Cea = static_cast<CLASS_EXTENSION_CEA_861 const *>(Extension);
        G.ExtPrefFormatName->LinearSetString(Int(), Cea->GetPreferredFormatName(), L);
        Caps = CeaCapabilities(*Cea);
    }
    else
    {
        auto const *DisplayId = static_cast<CLASS_EXTENSION_DISPLAY_ID const *>(Extension);
        G.ExtPrefFormatName->LinearSetString(Int(), DisplayId->GetPreferredFormatName(), L);
        Caps = DisplayIdCapabilities(*DisplayId);
    }
    G.IsHdrCompat->LinearSetBool(Int(), Caps.Hdr, L);
    G.IsHdmiCompat->LinearSetBool(Int(), Caps.Hdmi, L);
    G.IsAudioCompat->LinearSetBool(Int(), Caps.Audio, L);
}

// Writes the holder's own values first, then each extension block, then the two summary bit
// arrays. The check status and the validity come last, so that whoever reacts to them finds the
// decoded values already in place.
void WriteValid(T_EDID_STATUS_GROUP const &G, CLASS_EDID const &Edid, QByteArray const &Selected,
                std::vector<int> const &Holder, int H)
{
    if (G.WasSetted != nullptr)
        G.WasSetted->LinearSetBool(Int(), true, H);
    // A valid EDID may still have an unusable preferred timing. The name is then "0x0 0Hz" and the
    // check status 3 instead of 1, but everything else is written as usual and the decoding still
    // returns true.
    bool const PrefFormatUsable = Edid.CheckPrefFormatValidity();
    G.PrefFormatName->LinearSetString(Int(), PrefFormatUsable ? Edid.GetPreferredFormatName() : UnusablePrefFormatName,
                                      H);
    // The hash covers only the bytes chosen by the size code, so the same data hashed with another
    // size code can give another value.
    G.HashCode->LinearSetVarUnsigned(Int(), CLASS_UTILS_CRC::Get32_Compute(Selected), H);
    G.ProductName->LinearSetString(Int(), ProductName(Edid), H);
    G.Hid->LinearSetString(Int(), Edid.GetManufacturerId() + Edid.GetProductId(), H);
    // The serial number text is read as hexadecimal, for example "1A" gives 26; text that does not
    // parse gives 0.
    G.SerialNum->LinearSetVarUnsigned(Int(), Edid.GetProductSerialNumber().toUInt(nullptr, 16), H);

    QBitArray Available = ENUM_EDID_EXTENSION_BLOCK_Desc->GetAllFalseBitArray();
    QBitArray Valid = Available;
    QList<CLASS_ABSTRACT_EXTENSION *> const Extensions = Edid.GetAllExtensions();
    // Runs over the blocks the variable knows, not over the extensions found. With two extensions,
    // blocks 0 and 1 are written and the later ones are reset through a null extension.
    for (int Block : G.ExtensionAvailable->GetEnumInList(ENUM_EDID_EXTENSION_BLOCK_Desc))
    {
        bool Ok = false;
        int const L = G.BlockIndex->GetLinearIndex(BlockValues(Holder, Block), &Ok);
        if (!Ok)
            continue;
        CLASS_ABSTRACT_EXTENSION const *Extension = Block < Extensions.size() ? Extensions.at(Block) : nullptr;
        if (Extension != nullptr && Block < Available.size())
        {
            // Availability means present in the EDID, validity means usable: an invalid extension
            // sets the first bit and leaves the second false.
            Available.setBit(Block);
            Valid.setBit(Block, Extension->IsValid());
        }
        WriteExtension(G, Extension, L);
    }
    G.ExtensionAvailable->LinearSetBoolArray(Int(), Available, H);
    G.ExtensionValidity->LinearSetBoolArray(Int(), Valid, H);

    if (G.CheckStatus != nullptr)
        G.CheckStatus->SetVarSigned(Int(), PrefFormatUsable ? CheckValid : CheckPrefFormatInvalid, {});
    if (G.Validity != nullptr)
        G.Validity->LinearSetBool(VAR_EVT_SRC_COM_INTERN, true, H);
}

// Every status item back to its default, in the order of a bank slot or a plug.
void WriteInvalid(T_EDID_STATUS_GROUP const &G, std::vector<int> const &Holder, int H)
{
    // Withdrawn before the values below are cleared, so the slot no longer counts as set while
    // they change.
    if (G.WasSetted != nullptr)
        G.WasSetted->LinearResetIndex(Int(), H);
    for (int Block : G.IsHdmiCompat->GetDimInList(DIM_EDID_EXTENSION_BLOCK_Desc))
    {
        bool Ok = false;
        int const L = G.BlockIndex->GetLinearIndex(BlockValues(Holder, Block), &Ok);
        if (!Ok)
            continue;
        G.ExtPrefFormatName->LinearResetIndex(Int(), L);
        G.IsHdmiCompat->LinearResetIndex(Int(), L);
        G.IsAudioCompat->LinearResetIndex(Int(), L);
        G.IsHdrCompat->LinearResetIndex(Int(), L);
        G.ExtensionType->LinearResetIndex(Int(), L);
    }
    G.PrefFormatName->LinearResetIndex(Int(), H);
    G.ProductName->LinearResetIndex(Int(), H);
    G.HashCode->LinearResetIndex(Int(), H);
    if (G.Label != nullptr)
        G.Label->LinearResetIndex(Int(), H);
    G.Hid->LinearResetIndex(Int(), H);
    G.SerialNum->LinearResetIndex(Int(), H);
    G.ExtensionAvailable->LinearResetIndex(Int(), H);
    G.ExtensionValidity->LinearResetIndex(Int(), H);
    // Written as an explicit false, with the same source as the true of a valid EDID, rather than
    // reset like the other items.
    if (G.Validity != nullptr)
        G.Validity->LinearSetBool(VAR_EVT_SRC_COM_INTERN, false, H);
}

// The editing area's own sequence: the status first, then the defaults.
void WriteInvalidRequest(T_EDID_STATUS_GROUP const &G)
{
    // Used without a null test: the caller takes this path only for a group that has a check
    // status.
    G.CheckStatus->SetVarSigned(Int(), CheckInvalid, {});
    G.PrefFormatName->LinearSetString(Int(), QString(), 0);
    for (int Block : G.ExtensionType->GetDimInList(DIM_EDID_EXTENSION_BLOCK_Desc))
    {
        bool Ok = false;
        // The editing area has no holder dimensions, so the block number alone is the index.
        int const L = G.BlockIndex->GetLinearIndex({Block}, &Ok);
        if (!Ok)
            continue;
        G.ExtensionType->LinearResetIndex(Int(), L);
        G.ExtPrefFormatName->LinearResetIndex(Int(), L);
        G.IsHdrCompat->LinearResetIndex(Int(), L);
        G.IsHdmiCompat->LinearResetIndex(Int(), L);
        G.IsAudioCompat->LinearResetIndex(Int(), L);
    }
    QBitArray const None = ENUM_EDID_EXTENSION_BLOCK_Desc->GetAllFalseBitArray();
    G.HashCode->LinearSetVarUnsigned(Int(), 0, 0);
    G.ProductName->LinearSetString(Int(), QString(), 0);
    if (G.Label != nullptr)
        G.Label->LinearSetString(Int(), QString(), 0);
    G.Hid->LinearSetString(Int(), QString(), 0);
    G.SerialNum->LinearSetVarUnsigned(Int(), 0, 0);
    G.ExtensionAvailable->LinearSetBoolArray(Int(), None, 0);
    G.ExtensionValidity->LinearSetBoolArray(Int(), None, 0);
}
} // namespace

bool EdidStatus_Decode(T_EDID_STATUS_GROUP const &Group, QByteArray const &Data, std::vector<int> const &Holder,
                       int SizeCode)
{
    // Set before parsing, so the previous result is not taken for that of the new data.
    if (Group.CheckStatus != nullptr)
        Group.CheckStatus->SetVarSigned(Int(), CheckUnknown, {});
    // Size code 1 selects 2 x 128 = 256 bytes. Shorter data is taken whole, and a code outside 0
    // to 3 gives an empty array.
    QByteArray const Selected = (SizeCode >= 0 && SizeCode <= 3) ? Data.left(BlockSize * (SizeCode + 1)) : QByteArray();
    CLASS_EDID const Edid(Selected);
    int H = 0;
    // Without a holder index H stays 0. A refused holder must return here, before any writer uses
    // H, because H would then not name a real element.
    if (Group.HolderIndex != nullptr)
    {
        bool Ok = false;
        H = Group.HolderIndex->GetLinearIndex(Holder, &Ok);
        if (!Ok)
            return false;
    }
    if (Edid.IsValid())
    {
        WriteValid(Group, Edid, Selected, Holder, H);
        return true;
    }
    // The check status marks the editing area, which gets explicit empty values in its own order;
    // other holders are reset to their defaults.
    if (Group.CheckStatus != nullptr)
        WriteInvalidRequest(Group);
    else
        WriteInvalid(Group, Holder, H);
    return false;
}
