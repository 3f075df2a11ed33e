#ifndef INPUT_FIXTURE_H
#define INPUT_FIXTURE_H

// In-process fixture of the input tests: the real catalogue (see
// mc_fixture.h), signals published on input plugs as the signal inputs
// publish them, the start-up synchronisation object and the propagation
// hook of the memory settings.

#include "input_signal_info.h"

#include <QStringList>

class CLASS_VARS;

// Catalogue, synchronisation object (finished) and memory propagation hook;
// every variable back to its default.
void InputFixture_Start();
// Delivers the queued change notifications.
void InputFixture_Settle();
// Whether the start-up synchronisation has finished.
void InputFixture_SetSynchro(bool Finished);

// A valid, present and complete signal of format F on input plug Input.
void InputFixture_Signal(int Input, _FORMAT_PARAMETERS const &F);
void InputFixture_NoSignal(int Input);

// Error trace messages (the text after "[M]") written since the last call.
QStringList InputFixture_TakeErrors();

// A named variable of the catalogue (tests only).
CLASS_VARS *InputFixture_Var(QString const &Name);
int InputFixture_Int(CLASS_VARS *Var, int Linear);
void InputFixture_Write(CLASS_VARS *Var, QVariant const &Value, int Linear);

#endif
