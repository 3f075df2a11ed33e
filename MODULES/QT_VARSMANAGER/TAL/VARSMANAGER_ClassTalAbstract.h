#ifndef VARSMANAGER_CLASSTALABSTRACT_H
#define VARSMANAGER_CLASSTALABSTRACT_H

// Transport binding interface seen by the control servers: connect,
// disconnect, and send one variable value or read request.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "QT_COMDRIVER/COMDRIVER_Types.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <functional>

class CLASS_VARS;

class CLASS_TAL_ABSTRACT : public QObject
{
    Q_OBJECT
public:
    // What the filter is asked about: a read request or a value.
    enum _TAL_VAR_CMD_ACCESS
    {
        TAL_VAR_CMD_ACCESS_GET = 0,
        TAL_VAR_CMD_ACCESS_SET = 1,
    };

    typedef std::function<bool(CLASS_VARS *, QStringList const &, _TAL_VAR_CMD_ACCESS const &)> T_VAR_FILTER;

    struct _TAL_INTERFACE_SETTINGS
    {
        QString Name;
        QStringList SourceList;
        T_VAR_FILTER VarFilter;
    };

    CLASS_TAL_ABSTRACT(_TAL_INTERFACE_SETTINGS const &settings, QString const &interfaceTypeName, QObject *parent);
    ~CLASS_TAL_ABSTRACT() override;

    virtual bool IsConnected() const = 0;
    virtual QString GetPortSettings() const = 0;

    QString const &GetConnectionName() const { return ConnectionName; }
    void SetConnectionName(QString const &name) { ConnectionName = name; }
    QString const &GetInterfaceTypeName() const { return InterfaceTypeName; }

public slots:
    virtual Bool Connect() = 0;
    virtual Bool Disconnect() = 0;
    virtual Bool SendGetVarAllRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, Bool defaultFilter) = 0;
    virtual Bool SendGetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, SDWord linearIndex) = 0;
    virtual Bool SendSetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, SDWord linearIndex,
                                        QVariant const &value) = 0;

protected:
    QString InterfaceTypeName;
    QString ConnectionName;
    QStringList SourceList;
    T_VAR_FILTER VarFilter;
};

Q_DECLARE_METATYPE(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS)
Q_DECLARE_METATYPE(CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS)

#endif
