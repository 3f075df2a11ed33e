#ifndef VAR_EXT_CALLBACKTABLE_H
#define VAR_EXT_CALLBACKTABLE_H

// The callbacks that the external catalogue's rows name, by variable name.
// The function pointers are stored type-erased; the class code says which
// typed variable class (and so which signatures) they belong to.

#include <QList>
#include <QString>

class CLASS_VARS;

enum T_VAR_EXT_CB_CLASS
{
    VAR_EXT_CB_BOOL,
    VAR_EXT_CB_SIGNED,
    VAR_EXT_CB_UNSIGNED,
    VAR_EXT_CB_FLOAT,
    VAR_EXT_CB_STRING,
    VAR_EXT_CB_BOOL_ARRAY,
    VAR_EXT_CB_BYTE_ARRAY,
    VAR_EXT_CB_VARIANT_ARRAY,
};

typedef void (*VAR_EXT_CB_FN)();

struct T_VAR_EXT_CB_ROW
{
    char const *Name;
    T_VAR_EXT_CB_CLASS Class;
    VAR_EXT_CB_FN Get;
    VAR_EXT_CB_FN Set;
    VAR_EXT_CB_FN Init;
    VAR_EXT_CB_FN Def;
};

T_VAR_EXT_CB_ROW const *VarExtCb_Rows(int *Count);
// Null-terminated names of the callbacks rows name that are not built.
char const *const *VarExtCb_MissingCallbacks();

// Gives every variable of Vars (the external catalogue, just built) the
// callbacks its row names: get, set and init functions, and per-index defaults
// computed by its default function. Call once, right after VarExt_Init and
// before InitVar and the bank recall. Returns the number of variables given at
// least one callback; a named variable that is absent or of another class is
// traced and skipped.
int VarExt_AttachCallbacks(QList<CLASS_VARS *> const &Vars);

#endif
