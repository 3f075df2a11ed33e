#ifndef SERIALIZER_BANKFCT_H
#define SERIALIZER_BANKFCT_H

// The two configuration bank slots: one archive per slot folder, described
// again at every start through the slot variables.

#include <QString>

// ENUM_DEV_CFG_STATUS.
enum T_SERIALIZER_BANK_STATUS
{
    SERIALIZER_BANK_EMPTY = 0,
    SERIALIZER_BANK_VALID = 1,
    SERIALIZER_BANK_VALID_WARNING = 2,
    SERIALIZER_BANK_INVALID = 3,
};

// "QV_USER_LIB/CONFIG_BANK/SLOT_<n>/".
QString SERIALIZER_BankFct_SlotFolder(int Slot);

// Describes each slot that holds an archive from the archive's comment:
// INVALID when it cannot be read or is not compatible, otherwise its
// versions, time stamp, label and modules and VALID or VALID_WARNING. An
// empty slot is not written.
void SERIALIZER_BankFct_InitializeBankSlots();

#endif
