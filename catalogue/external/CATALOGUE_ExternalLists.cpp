#include "catalogue/external/CATALOGUE_ExternalLists.h"

QList<CLASS_VARS *> VAR_EXT_Desc_List;
QList<CLASS_VARS *> VAR_EXT_Pref_Desc_List;
