#include "COMDRIVER_ClassUniversalPortCom.h"

#include "QT_TRACES/TRACES_Interface.h"

static const char *const SOURCE_PATH = "MODULES/QT_COMDRIVER/PortCOM/COMDRIVER_ClassUniversalPortCom";

const QHash<quint32, QString> SerialPortErrorConversion = {
    {0, "NoError"},
    {1, "DeviceNotFoundError"},
    {2, "PermissionError"},
    {3, "OpenError"},
    {4, "ParityError"},
    {5, "FramingError"},
    {6, "BreakConditionError"},
    {7, "WriteError"},
    {8, "ReadError"},
    {9, "ResourceError"},
    {10, "UnsupportedOperationError"},
    {11, "UnknownError"},
    {12, "TimeoutError"},
    {13, "NotOpenError"},
};

CLASS_UNIVERSALPORT_SETTINGS_COM::CLASS_UNIVERSALPORT_SETTINGS_COM(const QString &comPortName, quint32 baudRate,
                                                                   const QSerialPort::DataBits &dataBits,
                                                                   const QSerialPort::FlowControl &flowControl,
                                                                   const QSerialPort::Parity &parity,
                                                                   const QSerialPort::StopBits &stopBits)
    : ComPortName(comPortName), BaudRate(baudRate), DataBits(dataBits), FlowControl(flowControl), Parity(parity),
      StopBits(stopBits)
{
}

CLASS_UNIVERSALPORT_SETTINGS_COM::~CLASS_UNIVERSALPORT_SETTINGS_COM() = default;

CLASS_UNIVERSALPORT_COM::CLASS_UNIVERSALPORT_COM(bool deliveryFlag, const QString &interfaceName, QObject *parent)
    : CLASS_UNIVERSALPORT(deliveryFlag, interfaceName, parent), Serial(new QSerialPort(this)), Opening(false)
{
    connect(Serial, &QSerialPort::readyRead, this, &CLASS_UNIVERSALPORT_COM::ReceiveDataFromPort);
    connect(Serial, &QSerialPort::errorOccurred, this, &CLASS_UNIVERSALPORT_COM::ReceiveErrorFromPort);
}

CLASS_UNIVERSALPORT_COM::~CLASS_UNIVERSALPORT_COM()
{
    Close();
}

void CLASS_UNIVERSALPORT_COM::GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_COM *out) const
{
    if (out != nullptr)
        *out = Settings;
}

bool CLASS_UNIVERSALPORT_COM::SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_COM &settings)
{
    Settings = settings;
    Serial->setPortName(Settings.GetComPortName());
    QString refused;
    if (!Serial->setBaudRate(qint32(Settings.GetBaudRate()), QSerialPort::AllDirections))
        refused = "Baudrate failed for : " + QString::number(Settings.GetBaudRate());
    else if (!Serial->setDataBits(Settings.GetDataBits()))
        refused = "DataBits failed for : " + QString::number(int(Settings.GetDataBits()));
    else if (!Serial->setFlowControl(Settings.GetFlowControl()))
        refused = "FlowControl failed for : " + QString::number(int(Settings.GetFlowControl()));
    else if (!Serial->setParity(Settings.GetParity()))
        refused = "Parity failed for : " + QString::number(int(Settings.GetParity()));
    else if (!Serial->setStopBits(Settings.GetStopBits()))
        refused = "StopBits failed for : " + QString::number(int(Settings.GetStopBits()));
    if (refused.isEmpty())
        return true;
    QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + refused, TRACES_MESSAGE_TYPE_MESSAGE);
    Close();
    return false;
}

Bool CLASS_UNIVERSALPORT_COM::Open()
{
    Opening = true;
    const bool opened = Serial->open(QIODevice::ReadWrite);
    Opening = false;
    if (!opened)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Failed to open port com: " + Serial->portName() +
                               ". Error: " + Serial->errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    StoreConnectionState(CONNECTION_STATE_OPEN);
    SetConnectionCount(1);
    emit SIGNAL_StatusChanged(CONNECTION_STATE_OPEN);
    return true;
}

void CLASS_UNIVERSALPORT_COM::Close()
{
    if (Serial->isOpen())
        Serial->close();
    ReceiveQueue.clear();
    SetClosedAndAnnounce();
}

void CLASS_UNIVERSALPORT_COM::ReceiveDataFromPort()
{
    if (Serial->bytesAvailable() <= 0)
        return;
    const QByteArray data = Serial->readAll();
    if (IsSignalMode())
        emit SIGNAL_NewDataAvailable(data, GetInterfaceName());
    else
        ReceiveQueue.append(data);
}

void CLASS_UNIVERSALPORT_COM::ReceiveErrorFromPort(QSerialPort::SerialPortError code)
{
    if (code == QSerialPort::NoError || Opening)
        return;
    StoreConnectionState(CONNECTION_STATE_ERROR);
    emit SIGNAL_ErrorFromPort(SerialPortErrorConversion.value(quint32(code)));
    emit SIGNAL_StatusChanged(CONNECTION_STATE_ERROR);
}

Bool CLASS_UNIVERSALPORT_COM::SendData(const QByteArray &dataToSend, const QString &portInfo)
{
    if (!Serial->isOpen())
    {
        if (IsTxSpyEnabled())
            emit SIGNAL_TxSpyNewRefusedData(dataToSend, portInfo);
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Can't send port is not open : " + Serial->portName(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    const qint64 written = Serial->write(dataToSend);
    const bool result = written == dataToSend.size();
    if (IsTxSpyEnabled())
        NotifyTxSpyData(dataToSend, result, int(written), portInfo);
    return result;
}

Bool CLASS_UNIVERSALPORT_COM::HasDataAvailable(const QString &)
{
    return !IsSignalMode() && !ReceiveQueue.isEmpty();
}

void CLASS_UNIVERSALPORT_COM::GetData(QByteArray *out, int size, const QString &)
{
    QueueGetData(ReceiveQueue, out, size);
}

void CLASS_UNIVERSALPORT_COM::ConsumeData(SDWord sizeToConsume, const QString &)
{
    if (!IsSignalMode())
        QueueConsumeData(ReceiveQueue, sizeToConsume);
}

#include "moc_COMDRIVER_ClassUniversalPortCom.cpp"
