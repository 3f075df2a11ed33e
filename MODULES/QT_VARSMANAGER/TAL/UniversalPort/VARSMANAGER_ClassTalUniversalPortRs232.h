/*
 * Declares the serial line binding and the plain record its settings are passed in; a record left
 * at its defaults means 115200 baud, 8 data bits, no parity, one stop bit and no flow control, but
 * still lacks a port name.
 */
#ifndef VARSMANAGER_CLASSTALUNIVERSALPORTRS232_H
#define VARSMANAGER_CLASSTALUNIVERSALPORTRS232_H

// Transport binding over a serial line.

#include <QSerialPort>

#include "VARSMANAGER_ClassTalUniversalPort.h"

struct _TAL_UP_RS232_SETTINGS
{
    quint32 BaudRate = 115200;
    QString ComPortName;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::FlowControl FlowControl = QSerialPort::NoFlowControl;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
};

class CLASS_TAL_UNIVERSAL_PORT_RS232 : public CLASS_TAL_UNIVERSAL_PORT
{
    Q_OBJECT
public:
    CLASS_TAL_UNIVERSAL_PORT_RS232(CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &settings,
                                   CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT_RS232() override;

    bool SetPortSettings(_TAL_UP_RS232_SETTINGS settings);
    // Empty until SetPortSettings has been called once.
    QString GetPortSettings() const override;
};

#endif
