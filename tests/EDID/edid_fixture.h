#ifndef EDID_FIXTURE_H
#define EDID_FIXTURE_H

// In-process EDID management: the external catalogue with the special
// variable, a temporary session folder with the factory EDIDs as the current
// directory, input plugs and stored input EDIDs as a recall would leave them,
// and the six managers of EDID_Init. Built once per test program.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace EdidTest
{
// Input plugs: 0-7 HDMI, 8-11 DisplayPort, 12-15 SDI, 16 OPTIC, 17 SDVOE,
// 18 SFP, 19 NDI; 20 to 31 have no plug.
constexpr int HdmiInput = 0;
constexpr int DpInput = 8;
constexpr int SdiInput = 12;
constexpr int OpticInput = 16;
constexpr int SdvoeInput = 17;
constexpr int SfpInput = 18;
constexpr int NdiInput = 19;
constexpr int NoPlugInput = 20;
// Stored input EDIDs: slot 105's on HDMI input 1, slot 104's on SDI input 13,
// slot 105's on input 21 (no plug), and on DP input 9 slot 101's with byte 126 = 5.
constexpr int StoredHdmiInput = 1;
constexpr int StoredSdiInput = 13;
constexpr int StoredNoPlugInput = 21;
constexpr int StoredBadCountInput = 9;

struct T_STARTUP
{
    // Linear indexes of the xEDID_IN_DATA changes during EDID_Init, in order.
    QList<int> InputDataChanges;
    // Error lines traced by EDID_Init.
    QStringList Traces;
    // Once the queued changes of the start-up ran, before any synchronisation:
    // the editing area's check status, input 0's validity and archive copy.
    int AreaCheckStatus = -1;
    bool Input0Validity = true;
    QByteArray Input0Export;
};

// Builds everything on the first call; what EDID_Init did.
T_STARTUP const &StartUp();
// The session folder (the current directory).
QString SessionDir();
// The bytes of a factory slot's file.
QByteArray Factory(int Slot);
// The 512-byte form: Data followed by Fill.
QByteArray Padded(QByteArray const &Data, char Fill);
// Recomputes the checksum of the 128-byte block at Offset.
void FixChecksum(QByteArray &Data, int Offset = 0);
// Lets the queued handlers run.
void Run();

QStringList const &Int();
QStringList const &Ext();
QStringList const &Com();
} // namespace EdidTest

#endif
