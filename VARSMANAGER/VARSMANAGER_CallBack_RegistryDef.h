/*
 * Generates, for one registry, a file-local accessor and the two functions that other files call.
 * Code in the same source file sends through the accessor, while outside code only gets a key from
 * Register and gives it back to Unregister.
 */
#ifndef VARSMANAGER_CALLBACK_REGISTRYDEF_H
#define VARSMANAGER_CALLBACK_REGISTRYDEF_H

// Definition of one registry's Register, Unregister and Send, for the kind
// source files only.

#include "QT_TRACES/TRACES_Interface.h"
#include "VARSMANAGER_CallBack_Registry.h"
#include "VARSMANAGER_CallBack_Types.h"

// The argument lists repeat those of the shapes in VARSMANAGER_CallBack_Types.h, so a registered
// callback already has the registry's T_CALLBACK type and needs no second wrapping.
typedef VARSMANAGER_CALLBACK_REGISTRY<CLASS_VARS *, QStringList const &, int, QVariant const &> T_VALUE_REGISTRY;
typedef VARSMANAGER_CALLBACK_REGISTRY<CLASS_VARS *, QStringList const &, QList<QVariant> const &> T_ARRAY_REGISTRY;
typedef VARSMANAGER_CALLBACK_REGISTRY<CLASS_VARS *, QStringList const &, int> T_READ_REGISTRY;

// The instance is a function-local static, built on first use, so registering works even during
// the static initialisation of another file. Keys are counted from 0 in each registry: 0 is a
// valid key, and a key means nothing to another registry. The accessor's name leaves out KIND, so
// one source file cannot define the same NAME for two kinds. __LINE__ gives the line where the
// macro is used.
#define VARS_REGISTRY_DEF(PATH, KIND, NAME, SHAPE, REGISTRY)                                                   \
    static REGISTRY &Registry_##NAME()                                                                         \
    {                                                                                                          \
        static REGISTRY Instance;                                                                              \
        return Instance;                                                                                       \
    }                                                                                                          \
    unsigned int VARSMANAGER_CallBack##KIND##_##NAME##_Register(SHAPE Callback)                                \
    {                                                                                                          \
        return Registry_##NAME().Register(Callback);                                                           \
    }                                                                                                          \
    void VARSMANAGER_CallBack##KIND##_##NAME##_Unregister(unsigned int Key)                                    \
    {                                                                                                          \
        if (!Registry_##NAME().Unregister(Key))                                                                \
            QvTracesLevelError(QString(PATH) + " VARSMANAGER_CallBack" #KIND "_" #NAME "_Unregister() Line " + \
                                   QString::number(__LINE__) + " Callback with key " + QString::number(Key) +  \
                                   " do not exist",                                                            \
                               TRACES_MESSAGE_TYPE_MESSAGE);                                                   \
    }

#endif
