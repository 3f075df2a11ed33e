#ifndef DRXCATALOGUE_H
#define DRXCATALOGUE_H

// The variable catalogue of an in-process test or benchmark, built as the
// device's start-up builds it (VARSMANAGER_StartUp_Services) but without the
// banks: the application's value types, the enumerations, dimensions and
// indexes, then the parts asked for, in start-up order, and last the init
// callbacks of the variables made. Link drxtestcatalogue.

namespace DrxCatalogue
{
enum Part : unsigned int
{
    // The enumerations, dimensions and indexes: part of every build.
    Foundations = 0,
    // The preference variables (VAR_EXT_Pref_Desc_List).
    Preferences = 1u << 0,
    // The external variables (VAR_EXT_Desc_List), without their callbacks.
    External = 1u << 1,
    // The external variables' get, set, init and default callbacks
    // (with External).
    Callbacks = 1u << 2,
    Internal = 1u << 3,
    Public = 1u << 4,
    // The special variable beside xEDID_IN_DATA (with External).
    Special = 1u << 5,
};
using Parts = unsigned int;

// Builds the parts not built yet by an earlier call; each part is built once
// per process.
void Build(Parts What);
} // namespace DrxCatalogue

#endif
