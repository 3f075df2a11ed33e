#ifndef VARSMANAGER_CALLBACK_TYPES_H
#define VARSMANAGER_CALLBACK_TYPES_H

// Shapes of the send callbacks that the control servers register.

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class CLASS_VARS;

// One index with its value.
typedef std::function<void(CLASS_VARS *, QStringList const &, int, QVariant const &)> T_VARS_SEND_VALUE_FCT;
// The values of every index.
typedef std::function<void(CLASS_VARS *, QStringList const &, QList<QVariant> const &)> T_VARS_SEND_ARRAY_FCT;
// One index, without its value.
typedef std::function<void(CLASS_VARS *, QStringList const &, int)> T_VARS_SEND_READ_FCT;

#define VARS_REGISTRY_DECL(KIND, NAME, SHAPE)                                    \
    unsigned int VARSMANAGER_CallBack##KIND##_##NAME##_Register(SHAPE Callback); \
    void VARSMANAGER_CallBack##KIND##_##NAME##_Unregister(unsigned int Key);

#endif
