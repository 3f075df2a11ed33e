#include "UTILS_Library.h"

#include <dlfcn.h>

QString UTILS_LoadLibrary(char const *File, std::initializer_list<UTILS_SYMBOL> Symbols)
{
    void *Library = dlopen(File, RTLD_NOW | RTLD_LOCAL);
    QString Error;
    if (Library == nullptr)
        Error = QString::fromLocal8Bit(dlerror());
    for (UTILS_SYMBOL const &Symbol : Symbols)
    {
        *Symbol.Address = Library != nullptr ? dlsym(Library, Symbol.Name) : nullptr;
        if (*Symbol.Address == nullptr && Error.isEmpty())
            Error = QString::fromLatin1(Symbol.Name);
    }
    if (Error.isEmpty())
        return Error;
    for (UTILS_SYMBOL const &Symbol : Symbols)
        *Symbol.Address = nullptr;
    return QStringLiteral("Cannot load ") + QString::fromLocal8Bit(File) + QStringLiteral(": ") + Error;
}
