#ifndef EDID_STATUSDECODING_H
#define EDID_STATUSDECODING_H

// The decoding of one EDID holder (bank slot, editing area, input, monitoring
// output or output plug) into its twelve status variables, shared by the five
// decoders of the EDID managers. A group names the holder's variables; the
// optional members select the holder's own steps.

#include <QByteArray>

#include <vector>

class CLASS_VARS_BOOL;
class CLASS_VARS_BOOL_ARRAY;
class CLASS_VARS_INDEX;
class CLASS_VARS_STRING;
template <typename T> class CLASS_VARS_SIGNED;
template <typename T> class CLASS_VARS_UNSIGNED;

struct T_EDID_STATUS_GROUP
{
    // Index of the holder variables; null for the editing area (linear index 0).
    CLASS_VARS_INDEX const *HolderIndex = nullptr;
    // Index of the per-extension variables: the holder's dimensions and the block.
    CLASS_VARS_INDEX const *BlockIndex = nullptr;

    CLASS_VARS_STRING *PrefFormatName = nullptr;
    CLASS_VARS_UNSIGNED<unsigned int> *HashCode = nullptr;
    CLASS_VARS_STRING *ProductName = nullptr;
    CLASS_VARS_STRING *Hid = nullptr;
    CLASS_VARS_UNSIGNED<unsigned int> *SerialNum = nullptr;
    CLASS_VARS_BOOL_ARRAY *ExtensionAvailable = nullptr;
    CLASS_VARS_BOOL_ARRAY *ExtensionValidity = nullptr;
    CLASS_VARS_SIGNED<int> *ExtensionType = nullptr;
    CLASS_VARS_STRING *ExtPrefFormatName = nullptr;
    CLASS_VARS_BOOL *IsHdmiCompat = nullptr;
    CLASS_VARS_BOOL *IsAudioCompat = nullptr;
    CLASS_VARS_BOOL *IsHdrCompat = nullptr;

    // Bank slots: set for a valid EDID, reset with the label for an invalid one.
    CLASS_VARS_BOOL *WasSetted = nullptr;
    CLASS_VARS_STRING *Label = nullptr;
    // Editing area: the check status, moved to UNKNOWN first and to its result last.
    CLASS_VARS_SIGNED<int> *CheckStatus = nullptr;
    // Input plugs: the validity, written by the internal link's source.
    CLASS_VARS_BOOL *Validity = nullptr;
};

// Decodes the leading 128 x (SizeCode + 1) bytes of Data (none for a size code
// outside 0 to 3) into the group's variables at the holder given by its
// dimension values (empty for the editing area). False when the EDID is not
// valid or the holder is refused by its index (then nothing is written).
bool EdidStatus_Decode(T_EDID_STATUS_GROUP const &Group, QByteArray const &Data, std::vector<int> const &Holder,
                       int SizeCode);

#endif
