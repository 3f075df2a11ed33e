#ifndef COMDRIVER_CLASSUNIVERSALPORTCOM_H
#define COMDRIVER_CLASSUNIVERSALPORTCOM_H

// Serial port: one serial line, one peer.

#include <QHash>
#include <QSerialPort>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"

// Name of every serial error code.
extern const QHash<quint32, QString> SerialPortErrorConversion;

class CLASS_UNIVERSALPORT_SETTINGS_COM : public CLASS_UNIVERSALPORT_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_COM(const QString &comPortName = QString(), quint32 baudRate = 115200,
                                     const QSerialPort::DataBits &dataBits = QSerialPort::Data8,
                                     const QSerialPort::FlowControl &flowControl = QSerialPort::NoFlowControl,
                                     const QSerialPort::Parity &parity = QSerialPort::NoParity,
                                     const QSerialPort::StopBits &stopBits = QSerialPort::OneStop);
    ~CLASS_UNIVERSALPORT_SETTINGS_COM() override;

    const QString &GetComPortName() const { return ComPortName; }
    quint32 GetBaudRate() const { return BaudRate; }
    QSerialPort::DataBits GetDataBits() const { return DataBits; }
    QSerialPort::FlowControl GetFlowControl() const { return FlowControl; }
    QSerialPort::Parity GetParity() const { return Parity; }
    QSerialPort::StopBits GetStopBits() const { return StopBits; }

    void SetBaudRate(quint32 value) { BaudRate = value; }
    void SetDataBits(const QSerialPort::DataBits &value) { DataBits = value; }
    void SetFlowControl(const QSerialPort::FlowControl &value) { FlowControl = value; }
    void SetParity(const QSerialPort::Parity &value) { Parity = value; }
    void SetStopBits(const QSerialPort::StopBits &value) { StopBits = value; }

private:
    QString ComPortName;
    quint32 BaudRate;
    QSerialPort::DataBits DataBits;
    QSerialPort::FlowControl FlowControl;
    QSerialPort::Parity Parity;
    QSerialPort::StopBits StopBits;
};

class CLASS_UNIVERSALPORT_COM : public CLASS_UNIVERSALPORT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_COM(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_COM() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_COM *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_COM &settings);

    void GetData(QByteArray *out, int size, const QString &portInfo) override;
    Bool Open() override;
    void Close() override;
    Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) override;
    Bool HasDataAvailable(const QString &portInfo = QString()) override;
    void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) override;

    // Handlers of the serial device.
    void ReceiveDataFromPort();
    void ReceiveErrorFromPort(QSerialPort::SerialPortError code);

private:
    QSerialPort *Serial;
    CLASS_UNIVERSALPORT_SETTINGS_COM Settings;
    QList<QByteArray> ReceiveQueue;
    // Set while opening: a failed open is reported by Open alone.
    bool Opening;
};

#endif
