#ifndef DEVICEOBJECT_TREETABLE_H
#define DEVICEOBJECT_TREETABLE_H

// The generated item table of the device-object tree: one row per item in
// creation order (depth-first pre-order), each parent before its children.

class CLASS_VARS_DIM;

struct DEVICEOBJECT_ROW
{
    unsigned char Kind; // CLASS_VARS_TREE_ITEM::T_TYPE
    unsigned short Parent; // row of the parent; 0xFFFF for the root
    unsigned short Name; // DeviceObject_ItemName's position
    unsigned short Ref; // dimension node: into DeviceObject_Dims; leaf: DeviceObject_VarName's position
};

extern DEVICEOBJECT_ROW const DeviceObject_Rows[];
extern int const DeviceObject_RowCount;
// The names as zero-ended texts in one array each, by offset: the tables
// need no relocation at load.
extern char const DeviceObject_ItemNameTexts[];
extern unsigned int const DeviceObject_ItemNameAt[];
extern int const DeviceObject_ItemNameCount;
extern char const DeviceObject_VarNameTexts[];
extern unsigned int const DeviceObject_VarNameAt[];
extern int const DeviceObject_VarCount;

inline char const *DeviceObject_ItemName(int Position)
{
    return DeviceObject_ItemNameTexts + DeviceObject_ItemNameAt[Position];
}

inline char const *DeviceObject_VarName(int Position)
{
    return DeviceObject_VarNameTexts + DeviceObject_VarNameAt[Position];
}
// Addresses of the dimension globals, read when the tree is built.
extern CLASS_VARS_DIM const *const *const DeviceObject_Dims[];
extern int const DeviceObject_DimCount;

#endif
