#ifndef VARSMANAGER_CLASSTALUNIVERSALPORT_H
#define VARSMANAGER_CLASSTALUNIVERSALPORT_H

// Transport binding over any universal port: feeds the transcoder with each
// client's bytes, posts the decoded requests to the variables, and encodes
// and sends the values the servers hand it. Per-kind subclasses create the
// port and describe its settings.

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QVarLengthArray>

#include <shared_mutex>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"
#include "QT_VARSMANAGER/TAL/VARSMANAGER_ClassTalAbstract.h"

class CLASS_UNIVERSALPORT_TLS_SETTINGS;
class CLASS_VARS_TRANSCODER;

class CLASS_TAL_UNIVERSAL_PORT : public CLASS_TAL_ABSTRACT
{
    Q_OBJECT
public:
    // Seconds of silence after which a client's record is dropped.
    static constexpr qint64 EMITTER_TIMEOUT_S = 301;
    // Requests of one client handled in one pass at most (on a port that
    // can leave a client unread): the rest of its batch follows in later
    // passes, behind what other clients sent.
    static constexpr int RECEPTION_SLICE = 1024;

    struct T_DATA_EMITTER_INFO
    {
        QString EmitterKey;
        QDateTime LastReception;
        // The source list of the client's requests: the binding's, then the key.
        T_VAR_EVT_SRC Sources;
        bool operator==(T_DATA_EMITTER_INFO const &other) const { return EmitterKey == other.EmitterKey; }
    };

    CLASS_TAL_UNIVERSAL_PORT(_TAL_INTERFACE_SETTINGS const &settings, QString const &interfaceTypeName,
                             CLASS_VARS_TRANSCODER *transcoder, QObject *parent);
    ~CLASS_TAL_UNIVERSAL_PORT() override;

    bool IsConnected() const override;

    bool SendRawData(QByteArray const &data, bool addTerminator);
    bool ChangeTranscoder(CLASS_VARS_TRANSCODER *transcoder);

    T_DATA_EMITTER_INFO GetDataEmitterInfo(QString const &key);
    void UpdateDataEmitterInfo();
    void DeleteDataEmitterInfo(QString const &key);
    void DeleteAllDataEmitterInfo();
    // Keys of the current records, in order of first reception.
    QStringList GetDataEmitterKeys() const;

    void EnableTxSpy();
    void DisableTxSpy();

    CLASS_UNIVERSALPORT *GetUniversalPort() const { return Port; }
    CLASS_VARS_TRANSCODER *GetCurrentTranscoder() const { return Transcoder; }

public slots:
    Bool Connect() override;
    Bool Disconnect() override;
    Bool NewReceive(QByteArray const &data, QString const &portInfo);
    Bool SendGetVarAllRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, Bool defaultFilter) override;
    Bool SendGetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, SDWord linearIndex) override;
    Bool SendSetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, SDWord linearIndex,
                                QVariant const &value) override;
    Bool SendSetVarAllRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, QList<QVariant> const &values);

signals:
    void SIGNAL_ConnectionCounterChanged(DWord connectionCounter);
    void SIGNAL_ConnectionStatusChanged(CLASS_UNIVERSALPORT::T_CONNECTION_STATE connectionStatus);
    void SIGNAL_ReceiveErrorFromUniversalPort(QString errorCode);

protected:
    // Date and time used by the emitter bookkeeping.
    virtual QDateTime Now() const;

    // The set-settings operation of every kind, given the settings it built
    // from its record: kept as the port settings in place of the previous
    // ones, copied into the port (PORT) without looking at its answer, and
    // the binding configured.
    template <typename PORT, typename SETTINGS> bool KeepPortSettings(SETTINGS *Settings)
    {
        delete PortSettings;
        PortSettings = Settings;
        static_cast<PORT *>(Port)->SetConfiguration(*Settings);
        Configured = true;
        return true;
    }
    // The kept settings as the kind's class; null before the first set-settings.
    template <typename SETTINGS> SETTINGS const *KeptSettings() const
    {
        return static_cast<SETTINGS const *>(PortSettings);
    }
    // The pieces of a description: "true" or "false"; the key material of a
    // TLS kind, its pass phrase masked.
    static QString BoolText(bool Value);
    static QString TlsText(CLASS_UNIVERSALPORT_TLS_SETTINGS const &Settings);

    mutable QRecursiveMutex EmitterLock;
    // Shared by any number of readers, a thread's own included (the
    // system's lock lets a reader in while a writer waits); writers never
    // take it again nor read under it.
    mutable std::shared_mutex TranscoderLock;
    CLASS_UNIVERSALPORT *Port = nullptr;
    CLASS_UNIVERSALPORT_SETTINGS *PortSettings = nullptr;
    bool Connected = false;
    bool Configured = false;
    QList<T_DATA_EMITTER_INFO> EmitterList;
    CLASS_VARS_TRANSCODER *Transcoder = nullptr;
    bool TxSpy = false;

private:
    // Lets what is held for a client leave, now or once the events posted
    // so far have been delivered.
    void FlushClient(QString const &portInfo);
    void FlushClientLater(QString const &portInfo);
    // After a pass over a client's batch: with More left, the client is
    // not read and the rest is taken up in a pass posted behind what waits;
    // once all is done, it is read again.
    void GoOnLater(QString const &portInfo, bool More);
    // Guard and filter shared by the send operations; true when the caller
    // must return Result without sending.
    bool SendGuard(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, _TAL_VAR_CMD_ACCESS access, Bool *result);
    // The clients a value goes to: every client, or those the source list
    // names from its third element on that this binding knows.
    struct T_RECIPIENTS
    {
        bool All = false;
        QVarLengthArray<QString, 4> Keys;
    };
    T_RECIPIENTS RecipientsOf(T_VAR_EVT_SRC const &srcEvt, bool toAll) const;
    // No client here is to get it (and no spy is to see it): not even made.
    bool GoesNowhere(T_RECIPIENTS const &To) const;
    // Sends encoded bytes to the recipients.
    void Dispatch(QByteArray const &bytes, T_RECIPIENTS const &To);
    // Sends to one client (or every client for an empty key) from any thread.
    void PortSend(QByteArray const &bytes, QString const &key);
    // Sends during reception, in the port's thread, tracing a refusal.
    void ReplyTo(QByteArray const &bytes, QString const &key);
    // The client's record refreshed at Current, or made; under EmitterLock.
    T_DATA_EMITTER_INFO &EmitterOf(QString const &key, QDateTime const &Current);
    // A reception from the client at Current: its record refreshed or
    // made, and the source list of its requests.
    T_VAR_EVT_SRC NoteReception(QString const &key, QDateTime const &Current);
    // Whether a record has the key; under EmitterLock.
    bool IsEmitter(QString const &key) const;

    // Drops the records silent for too long at Current.
    void DropSilentEmitters(QDateTime const &Current);

    QList<QMetaObject::Connection> PortConnections;
    // Clients not read while the rest of their batch is worked off.
    QSet<QString> Paused;
};

// Stands in for a pass phrase in descriptions.
extern QString const TAL_PASS_PHRASE_MASK;

#endif
