#ifndef CATALOGUE_FORMS_H
#define CATALOGUE_FORMS_H

// The stored forms of the catalogue's enumerations, dimensions and indexes,
// made at build time (catalogue/forms/gen_forms) for the file banks: null
// until VarEnum_Init, VarDim_Init and VarIdx_Init have run.

class CLASS_VARS_DESCRIPTION_FORMS;

CLASS_VARS_DESCRIPTION_FORMS const *Catalogue_DescriptionForms();

#endif
