/*
 * Declares the TCP client binding, its settings record and the delay timer it lends to callers
 * through GetTimer.
 */
#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTTCPCLIENT_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTTCPCLIENT_H

// Transport binding over a TCP client port (one outgoing connection).

#include <QHostAddress>
#include <QTimer>

#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_TCP_CLIENT_SETTINGS
{
    QHostAddress ServerAddress;
    unsigned short ServerPort = 0;
};
// The slot below is declared with this name, and Qt matches string-based connections and
// invocations by the spelled type name.
typedef _TAL_UP_TCP_CLIENT_SETTINGS T_TAL_UP_TCP_CLIENT_SETTINGS;

class CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                        CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_TCP_CLIENT() override;

    QString GetPortSettings() const override;
    QTimer *GetTimer() { return &Timer; }

public slots:
    bool SetPortSettings(T_TAL_UP_TCP_CLIENT_SETTINGS connectionSettings);

private:
    // Being a child of the binding, it follows it to another thread; GetTimer's pointer is valid
    // only while the binding lives.
    QTimer Timer;
};

#endif
