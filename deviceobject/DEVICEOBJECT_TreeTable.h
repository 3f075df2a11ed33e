#ifndef DEVICEOBJECT_TREETABLE_H
#define DEVICEOBJECT_TREETABLE_H

// The generated item table of the device-object tree: one row per item in
// creation order (depth-first pre-order), each parent before its children.

class CLASS_VARS_DIM;

struct DEVICEOBJECT_ROW
{
    unsigned char Kind;   // CLASS_VARS_TREE_ITEM::T_TYPE
    unsigned short Parent; // row of the parent; 0xFFFF for the root
    unsigned short Name;   // into DeviceObject_ItemNames
    unsigned short Ref;    // dimension node: into DeviceObject_Dims; leaf: into DeviceObject_VarNames
};

extern DEVICEOBJECT_ROW const DeviceObject_Rows[];
extern int const DeviceObject_RowCount;
extern char const *const DeviceObject_ItemNames[];
extern int const DeviceObject_ItemNameCount;
extern char const *const DeviceObject_VarNames[];
extern int const DeviceObject_VarCount;
// Addresses of the dimension globals, read when the tree is built.
extern CLASS_VARS_DIM const *const *const DeviceObject_Dims[];
extern int const DeviceObject_DimCount;

#endif
