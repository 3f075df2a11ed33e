#ifndef GUI_ACCESSIBLE_H
#define GUI_ACCESSIBLE_H

// What a screen reader reads of the launcher's widgets. On Linux Qt names a
// combo box by its current value; a combo box given an accessible name (its
// label, its slot) is read by that name, its choice as its value.
void GUI_InstallAccessibleNames();

#endif
