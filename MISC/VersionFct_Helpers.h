#ifndef VERSIONFCT_HELPERS_H
#define VERSIONFCT_HELPERS_H

// Software and firmware versions between their dotted text forms and 32-bit
// numbers. 0xFFFFFFFF is the failure result of both text conversions.
//
// Packed version: bit 31 beta, bits 24-30 major, 16-23 minor, 0-15 build.
// Comparable value: (major << 24 | release bit) + (minor << 16) + build, so a
// release sorts one above the beta of the same numbers. Neither form masks
// its fields: 1.2.3 and 1.2.4b both give 0x01020004.

#include <QString>

QString VersionFct_GetVersiontoString(quint32 Version);
quint32 VersionFct_GetVersionToInt(QString const &Version);
quint32 VersionFct_GetVersionToComparableInt(QString const &Version);
QString VersionFct_GetFPGAVersiontoString(quint32 Version);

#endif
