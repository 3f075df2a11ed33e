// Resolver of the entries of APP_LazyGui.S.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// Loads the GUI library once, looks Name up, stores its address in Slot and
// returns it. A library or function that cannot be found ends the program,
// as the dynamic linker would at start.
extern "C" void *APP_LazyGuiResolve(long, char const *Name, void **Slot)
{
    static void *const Library = [] {
        void *Loaded = dlopen("libQt5Gui.so.5", RTLD_NOW | RTLD_GLOBAL);
        if (Loaded == nullptr)
        {
            fprintf(stderr, "draxim: %s\n", dlerror());
            abort();
        }
        return Loaded;
    }();
    void *Address = dlsym(Library, Name);
    if (Address == nullptr)
    {
        fprintf(stderr, "draxim: %s not found in libQt5Gui.so.5\n", Name);
        abort();
    }
    __atomic_store_n(Slot, Address, __ATOMIC_RELEASE);
    return Address;
}
