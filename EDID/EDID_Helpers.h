#ifndef EDID_HELPERS_H
#define EDID_HELPERS_H

// Helpers shared by the EDID managers: protected bank slots and the format
// templates whose active width no detailed timing descriptor can hold.

#include <QList>

// True for the 22 factory slots (above 99); an unsigned comparison.
bool EdidFct_IsProtectedBank(unsigned int Slot);

// The ENUM_TEMPLATE_FORMAT values 4096 pixels wide or more, ascending.
QList<int> const &EdidFct_WideTemplates();

#endif
