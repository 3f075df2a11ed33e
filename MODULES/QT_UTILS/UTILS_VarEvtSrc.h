#ifndef UTILS_VAREVTSRC_H
#define UTILS_VAREVTSRC_H

// Ready-made one-element source lists passed with a variable get or set when a
// component acts on its own behalf. Element 0 of a source list is the tag; the
// elements after it name client connections. Tags compare case-sensitively.

#include <QMetaType>
#include <QStringList>

typedef QStringList T_VAR_EVT_SRC;

inline const QStringList VAR_EVT_SRC_INIT{QStringLiteral("INIT")};
inline const QStringList VAR_EVT_SRC_INTERNAL{QStringLiteral("INTERNAL")};
inline const QStringList VAR_EVT_SRC_MEM{QStringLiteral("MEM")};
inline const QStringList VAR_EVT_SRC_EXTERN{QStringLiteral("EXTERN")};
inline const QStringList VAR_EVT_SRC_DEBUG{QStringLiteral("DEBUG")};
inline const QStringList VAR_EVT_SRC_DIESE_INTERN{QStringLiteral("DIESE INTERN")};
inline const QStringList VAR_EVT_SRC_DIESE_EXTERN{QStringLiteral("DIESE EXTERN")};
inline const QStringList VAR_EVT_SRC_COM_INTERN{QStringLiteral("COM INTERN")};
inline const QStringList VAR_EVT_SRC_REQUEST_INTERN{QStringLiteral("REQUEST INTERN")};
inline const QStringList VAR_EVT_SRC_IGNORE{QStringLiteral("IGNORE")};
inline const QStringList VAR_EVT_SRC_FACTORY{QStringLiteral("FACTORY")};
inline const QStringList VAR_EVT_SRC_FAV{QStringLiteral("FAV")};
inline const QStringList VAR_EVT_SRC_RESET{QStringLiteral("RESET")};
inline const QStringList VAR_EVT_SRC_TPP{QStringLiteral("TPP")};
inline const QStringList VAR_EVT_SRC_MTVW{QStringLiteral("MTVW")};
inline const QStringList VAR_EVT_SRC_DBG_TOOL{QStringLiteral("DBG TOOL")};
inline const QStringList VAR_EVT_SRC_SERIALIZER{QStringLiteral("SERIALIZER")};

#endif
