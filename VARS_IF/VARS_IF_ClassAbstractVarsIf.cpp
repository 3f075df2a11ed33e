/*
 * Hands the parent to QObject, which deletes the server along with that parent.
 */
#include "VARS_IF_ClassAbstractVarsIf.h"

CLASS_ABSTRACT_VARS_IF::CLASS_ABSTRACT_VARS_IF(QObject *parent) : QObject(parent) {}

CLASS_ABSTRACT_VARS_IF::~CLASS_ABSTRACT_VARS_IF() = default;

#include "moc_VARS_IF_ClassAbstractVarsIf.cpp"
