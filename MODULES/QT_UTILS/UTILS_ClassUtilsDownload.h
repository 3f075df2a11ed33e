#ifndef UTILS_CLASSUTILSDOWNLOAD_H
#define UTILS_CLASSUTILSDOWNLOAD_H

// Fetches one URL at a time over HTTP or HTTPS, into a new file of a folder or
// into memory, and reports the end as finished or failed.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkReply;

class CLASS_UTILS_DOWNLOAD : public QObject
{
    Q_OBJECT
public:
    enum
    {
        DOWNLOAD_STATE_IDLE = 0,
        DOWNLOAD_STATE_RUNNING = 1,
        DOWNLOAD_STATE_FINISHED = 2,
        DOWNLOAD_STATE_FAILED = 3,
    };

    explicit CLASS_UTILS_DOWNLOAD(QObject *Parent = nullptr);
    ~CLASS_UTILS_DOWNLOAD() override;

    bool LaunchDownloadToFile(QUrl const &Url, QString const &Folder);
    bool LaunchDownloadToByteArray(QUrl const &Url);
    void CancelDownload();
    int GetState() const { return m_State; }

signals:
    void SIGNAL_DownloadFinished(QString filename);
    void SIGNAL_DownloadToByteArrayFinished(QByteArray);
    void SIGNAL_DownloadFailed();
    void SIGNAL_UpdateDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

public slots:
    void SLOT_sslErrors(QList<QSslError> sslErrors);
    void SLOT_OnReadyRead();
    void SLOT_DownloadFinished(QNetworkReply *reply);

private:
    void StartRequest(QUrl const &Url);

    QNetworkAccessManager m_Manager;
    QNetworkReply *m_CurrentReply = nullptr;
    QFile *m_TargetFile = nullptr;
    int m_State = DOWNLOAD_STATE_IDLE;
};

#endif
