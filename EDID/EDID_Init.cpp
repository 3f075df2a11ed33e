/*
 * Builds the six EDID managers, keeps them in file-local pointers and runs the two start-up steps
 * between and after their creation. It is meant to run once, since a second call would overwrite
 * the pointers.
 */
#include "EDID/EDID_Init.h"

#include "EDID/EDID_ClassBankManager.h"
#include "EDID/EDID_ClassBankRequestManager.h"
#include "EDID/EDID_ClassEdidInRequestManager.h"
#include "EDID/EDID_ClassEdidMocRequestManager.h"
#include "EDID/EDID_ClassEdidOutputRequestManager.h"
#include "EDID/EDID_ClassInManager.h"

namespace
{
CLASS_EDID_BANK_MANAGER *EdidBankManagerObj = nullptr;
CLASS_EDID_BANK_REQUEST_MANAGER *EdidBankRequestManagerObj = nullptr;
CLASS_EDID_IN_REQUEST_MANAGER *EdidInRequestManagerObj = nullptr;
CLASS_EDID_MOC_REQUEST_MANAGER *EdidMocRequestManagerObj = nullptr;
CLASS_EDID_OUTPUT_REQUEST_MANAGER *EdidOutputRequestManagerObj = nullptr;
CLASS_EDID_IN_MANAGER *EdidInManagerObj = nullptr;
} // namespace

void EDID_Init(QCoreApplication &)
{
    EdidBankManagerObj = new CLASS_EDID_BANK_MANAGER(nullptr);
    EdidBankRequestManagerObj = new CLASS_EDID_BANK_REQUEST_MANAGER(nullptr);
    EdidInRequestManagerObj = new CLASS_EDID_IN_REQUEST_MANAGER(nullptr);
    EdidMocRequestManagerObj = new CLASS_EDID_MOC_REQUEST_MANAGER(nullptr);
    EdidOutputRequestManagerObj = new CLASS_EDID_OUTPUT_REQUEST_MANAGER(nullptr);
    // Has to come before InitEdidIn: a plug's default EDID is taken from a bank slot, which must
    // hold its factory EDID by then.
    EdidBankManagerObj->Refresh();
    EdidInManagerObj = new CLASS_EDID_IN_MANAGER(nullptr);
    EdidInManagerObj->InitEdidIn();
}
