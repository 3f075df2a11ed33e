#ifndef DEVICE_CLASSTRVVERSIONINFO_H
#define DEVICE_CLASSTRVVERSIONINFO_H

// The simulator versions the launcher offers, by version enum, with the
// input, output and multiviewer-output cards each supports (bit i: combo
// index i of the card choice).

#include <QBitArray>
#include <QMap>
#include <QString>

class CLASS_TRV_VERSION_INFO
{
public:
    CLASS_TRV_VERSION_INFO(QMap<int, QString> const &VersionNames, QMap<int, QBitArray> const &OutputSupport,
                           QMap<int, QBitArray> const &InputSupport, QMap<int, QBitArray> const &MocSupport);
    ~CLASS_TRV_VERSION_INFO();

    QMap<int, QString> const &GetMapVersionEnumToVersionName() const { return Names; }
    QBitArray GetVersionOutputPlugSupport(int VersionEnum) const { return Output.value(VersionEnum); }
    QBitArray GetVersionInputPlugSupport(int VersionEnum) const { return Input.value(VersionEnum); }
    QBitArray GetVersionMocPlugSupport(int VersionEnum) const { return Moc.value(VersionEnum); }

private:
    QMap<int, QString> Names;
    QMap<int, QBitArray> Output;
    QMap<int, QBitArray> Input;
    QMap<int, QBitArray> Moc;
};

// The card support of a version name such as "3_1_78".
void DEVICE_VersionCardSupport(QString const &VersionName, QBitArray &Input, QBitArray &Output, QBitArray &Moc);

#endif
