/*
 * Gives the control servers one common connection interface on top of QObject, so a caller can
 * close different kinds alike.
 */
#ifndef VARS_IF_CLASSABSTRACTVARSIF_H
#define VARS_IF_CLASSABSTRACTVARSIF_H

// Base of the control servers.

#include <QObject>

class CLASS_ABSTRACT_VARS_IF : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_ABSTRACT_VARS_IF(QObject *parent);
    ~CLASS_ABSTRACT_VARS_IF() override;

    virtual bool Disconnect() = 0;
    virtual bool Connect() = 0;
    virtual bool IsConnected() = 0;
};

#endif
