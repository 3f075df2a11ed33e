#include "VARS_IF_Catalogue.h"

T_VARS_IF_CATALOGUE VARS_IF_Catalogue;
