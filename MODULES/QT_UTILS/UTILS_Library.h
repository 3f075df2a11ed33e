#ifndef UTILS_LIBRARY_H
#define UTILS_LIBRARY_H

// Libraries loaded when first needed instead of at every start.

#include <QString>

#include <initializer_list>

struct UTILS_SYMBOL
{
    void **Address;
    char const *Name;
};

// One function of a library, to be resolved into Function.
template <class F> UTILS_SYMBOL UTILS_Symbol(F *&Function, char const *Name)
{
    return {reinterpret_cast<void **>(&Function), Name};
}

// Loads File (RTLD_NOW | RTLD_LOCAL, never unloaded) and resolves every
// symbol: an empty text when all were found, else what failed ("Cannot load
// <File>: <reason or the first missing symbol>"); the pointers are null then.
QString UTILS_LoadLibrary(char const *File, std::initializer_list<UTILS_SYMBOL> Symbols);

#endif
