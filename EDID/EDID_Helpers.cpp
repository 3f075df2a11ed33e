/*
 * Answers two fixed questions about bank slots and format templates for the EDID managers, without
 * changing any state.
 */
#include "EDID/EDID_Helpers.h"

namespace
{
constexpr unsigned int LastUserSlot = 99;
}

bool EdidFct_IsProtectedBank(unsigned int Slot)
{
    // A negative int passed here wraps to a large value and counts as protected.
    return Slot > LastUserSlot;
}

QList<int> const &EdidFct_WideTemplates()
{
    static QList<int> const Templates{208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219,
                                      220, 221, 222, 223, 224, 225, 226, 227, 233, 234, 253, 254,
                                      255, 256, 257, 258, 259, 260, 261, 262, 263, 264};
    return Templates;
}
