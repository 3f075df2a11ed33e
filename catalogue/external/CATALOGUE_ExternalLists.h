#ifndef CATALOGUE_EXTERNALLISTS_H
#define CATALOGUE_EXTERNALLISTS_H

#include <QList>

class CLASS_VARS;

// The external variables in catalogue order; the variable manager appends the
// preference variables once the main bank is recalled.
extern QList<CLASS_VARS *> VAR_EXT_Desc_List;
// The preference variables, filled by their initialiser.
extern QList<CLASS_VARS *> VAR_EXT_Pref_Desc_List;

#endif
