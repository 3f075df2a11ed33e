/*
 * Stores per-version card bit arrays, and works out such arrays for a version name by starting
 * with every card supported and clearing bits by rule.
 */
#include "DEVICE_ClassTrvVersionInfo.h"

#include "DEVICE_Tables.h"
#include "DEVICE_TablesData.h"

#include <QVersionNumber>

// Output comes before Input here but after it in DEVICE_VersionCardSupport; the map types match,
// so a swap would still compile.
CLASS_TRV_VERSION_INFO::CLASS_TRV_VERSION_INFO(QMap<int, QString> const &VersionNames,
                                               QMap<int, QBitArray> const &OutputSupport,
                                               QMap<int, QBitArray> const &InputSupport,
                                               QMap<int, QBitArray> const &MocSupport)
    : Names(VersionNames), Output(OutputSupport), Input(InputSupport), Moc(MocSupport)
{
}

CLASS_TRV_VERSION_INFO::~CLASS_TRV_VERSION_INFO() = default;

void DEVICE_VersionCardSupport(QString const &VersionName, QBitArray &Input, QBitArray &Output, QBitArray &Moc)
{
    Input = QBitArray(DEVICE_InputCardCodeMap.size(), true);
    Output = QBitArray(DEVICE_OutputCardCodeMap.size(), true);
    Moc = QBitArray(DEVICE_MocCardChoices.size(), true);
    // Rule.Array indexes this list, so its order must match the rule table: 0 input, 1 output, 2
    // moc.
    QBitArray *const Arrays[] = {&Input, &Output, &Moc};
    QVersionNumber const Version = QVersionNumber::fromString(QString(VersionName).replace("_", "."));
    for (int i = 0; i < DEVICE_DATA_VersionRules_Count; ++i)
    {
        DEVICE_T_VERSION_RULE const &Rule = DEVICE_DATA_VersionRules[i];
        int const Order = QVersionNumber::compare(Version, QVersionNumber::fromString(Rule.Threshold));
        // With threshold 3.1.78, version "3_1_78" gives Order 0: the bit is cleared if AtMost is
        // set, otherwise kept.
        if (Rule.AtMost ? Order <= 0 : Order < 0)
            Arrays[Rule.Array]->clearBit(Rule.Bit);
    }
}
