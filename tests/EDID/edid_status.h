#ifndef EDID_STATUS_H
#define EDID_STATUS_H

// The twelve status items of one holder read back as one line of text, so
// that a whole decoded status compares in one QCOMPARE.

#include <QString>

namespace EdidTest
{
enum T_HOLDER
{
    BANK,
    REQUEST,
    INPUT,
    MOC,
    OUTPUT
};

// "pref|hash|product|hid|serial|available|validity|block 0|block 1|block 2",
// each block "type:name:HDMI audio HDR" (flags as 0/1). Holder is the
// holder's first index value (slot, input or output; plug 0).
QString Status(T_HOLDER Kind, int Holder);
// The same text built from expected values; Blocks as "type:name:flags".
QString Expected(QString const &Pref, unsigned int Hash, QString const &Product, QString const &Hid,
                 unsigned int Serial, QString const &Available, QString const &Validity, QStringList Blocks);
// The status of a holder whose EDID is not valid: every item at its default.
QString Empty();
// Decodes with the holder kind's decoder; its result (true for the kinds without one).
bool Decode(T_HOLDER Kind, QByteArray const &Data, int Holder, int SizeCode);
} // namespace EdidTest

#endif
