#ifndef PRESET_FIXTURE_H
#define PRESET_FIXTURE_H

// The catalogue in the test process with the preset managers created once
// (as the device's initialiser does), and helpers for the preset tests.

#include "screen_fixture.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class CLASS_VARS;

namespace PresetFixture
{
// Builds the catalogue and the preset managers (once), then puts every
// variable the presets read or write back to its default.
void Reset();
// Every live, bank, shadow, master, identity and screen variable involved.
QList<CLASS_VARS *> const &Vars();
// Stored entries (values that differ from their defaults) of the variables.
int StoredEntries(QList<CLASS_VARS *> const &Vars);
// The bank or shadow variables of every family, with the layer capability.
QList<CLASS_VARS *> BankLayerVars();
QList<CLASS_VARS *> ShadowLayerVars();

// Writes true to a request as a client does, then runs the queued handlers.
void Request(CLASS_VARS *Var, std::vector<int> const &Index);
void Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value);
QVariant Get(CLASS_VARS *Var, std::vector<int> const &Index);
// Asks for the parse of the preset file at Path as a client does; the
// status of the last parse.
void Parse(QString const &Path);
int ParseStatus();

// Bit arrays of Size bits: all set, none set, or only the given bits set.
QBitArray All(int Size);
QBitArray Only(int Size, QList<int> const &Bits);

// The preset file of the selected slots (bit s-1 selects slot s) as Qt writes
// the document built from them: what an export must give, byte for byte.
QByteArray PresetDocument(QBitArray const &Selection);
}

#endif
