#include "VersionFct_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QStringList>

namespace
{
quint32 const VersionError = 0xFFFFFFFFu;

// Removes every "b" and "B" from Build; true when it ended with one of them.
bool TakeBetaMark(QString &Build)
{
    bool const Beta = Build.endsWith(QLatin1Char('b')) || Build.endsWith(QLatin1Char('B'));
    if (Beta)
    {
        Build.remove(QLatin1Char('b'));
        Build.remove(QLatin1Char('B'));
    }
    return Beta;
}

// A part that is not a decimal number counts as 0.
quint32 Number(QString const &Part)
{
    bool Ok = false;
    quint32 const Value = Part.toUInt(&Ok, 10);
    return Ok ? Value : 0;
}

QString Field(quint32 Value)
{
    return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0'));
}

QString NamingError(QString const &Version)
{
    return QStringLiteral("Version ") + Version + QStringLiteral(" does not respect naming convention");
}
}

QString VersionFct_GetVersiontoString(quint32 Version)
{
    QString Text = Field((Version >> 24) & 0x7F) + QLatin1Char('.') + Field((Version >> 16) & 0xFF) + QLatin1Char('.') +
                   Field(Version & 0xFFFF);
    if (Version & 0x80000000u)
        Text += QLatin1Char('B');
    return Text;
}

quint32 VersionFct_GetVersionToInt(QString const &Version)
{
    QStringList Parts = Version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (Parts.size() < 3)
    {
        QvTracesLevelError(TRACE_LOCATION("MISC/VersionFct_Helpers") + NamingError(Version), 0);
        return VersionError;
    }
    quint32 const Beta = TakeBetaMark(Parts[2]) ? 0x80000000u : 0u;
    return (Number(Parts.at(0)) << 24) + Beta + (Number(Parts.at(1)) << 16) + Number(Parts.at(2));
}

quint32 VersionFct_GetVersionToComparableInt(QString const &Version)
{
    QStringList Parts = Version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (Parts.size() < 3)
    {
        QvTracesLevelError(TRACE_LOCATION("MISC/VersionFct_Helpers") + NamingError(Version), 0);
        return VersionError;
    }
    quint32 const Release = TakeBetaMark(Parts[2]) ? 0u : 1u;
    return ((Number(Parts.at(0)) << 24) | Release) + (Number(Parts.at(1)) << 16) + Number(Parts.at(2));
}

QString VersionFct_GetFPGAVersiontoString(quint32 Version)
{
    QString Text;
    for (int Shift = 24; Shift >= 0; Shift -= 8)
    {
        quint32 const Byte = (Version >> Shift) & 0xFF;
        if (Byte < 10)
            Text += QLatin1Char('0');
        Text += QString::number(Byte);
        if (Shift > 0)
            Text += QLatin1Char('.');
    }
    return Text;
}
