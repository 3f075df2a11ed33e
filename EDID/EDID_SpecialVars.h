#ifndef EDID_SPECIALVARS_H
#define EDID_SPECIALVARS_H

// The catalogue's special variable: the last input EDID that the store
// accepted, per input plug, kept in the main memory bank. It has the shape
// of xEDID_IN_DATA and is in no list that clients can reach.

class CLASS_VARS_BYTE_ARRAY;

extern CLASS_VARS_BYTE_ARRAY *sEDID_IN_DATA_Desc;

// Creates sEDID_IN_DATA and appends it to VAR_SPECIAL_Desc_List; needs
// xEDID_IN_DATA_Desc and DIM_EDID_DATA_Desc.
void VarSpec_Init();

#endif
