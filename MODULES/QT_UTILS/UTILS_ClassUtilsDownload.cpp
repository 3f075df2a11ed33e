/*
 * Runs one HTTP request at a time and streams the reply into a file, or leaves it in the reply's
 * buffer until the end. The Launch methods refuse a new request while the state is RUNNING;
 * otherwise StartRequest sets the reply and that state. Success, failure and cancellation all end
 * in SLOT_DownloadFinished, which clears the shared reply and file pointers, sets the final state
 * and emits one signal. The network signals are connected as queued, so these slots run from the
 * event loop, after the code that triggered them has returned.
 */
#include "UTILS_ClassUtilsDownload.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

static char const SourcePath[] = "MODULES/QT_UTILS/UTILS_ClassUtilsDownload";

CLASS_UTILS_DOWNLOAD::CLASS_UTILS_DOWNLOAD(QObject *Parent) : QObject(Parent)
{
    // Queued connections copy their arguments into an event, which needs these types known to the
    // meta-object system.
    qRegisterMetaType<QNetworkReply *>("QNetworkReply*");
    qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
    connect(&m_Manager, &QNetworkAccessManager::finished, this, &CLASS_UTILS_DOWNLOAD::SLOT_DownloadFinished,
            Qt::QueuedConnection);
}

CLASS_UTILS_DOWNLOAD::~CLASS_UTILS_DOWNLOAD()
{
    if (m_TargetFile != nullptr)
    {
        m_TargetFile->close();
        m_TargetFile->deleteLater();
        m_TargetFile = nullptr;
    }
    if (m_CurrentReply != nullptr)
    {
        m_CurrentReply->deleteLater();
        m_CurrentReply = nullptr;
    }
}

bool CLASS_UTILS_DOWNLOAD::LaunchDownloadToFile(QUrl const &Url, QString const &Folder)
{
    if (m_State == DOWNLOAD_STATE_RUNNING)
        return false;

    // The name is the last component of the decoded path, so it never holds a
    // separator; "." and ".." exist and are renamed like any taken name.
    QString Name = Url.fileName(QUrl::FullyDecoded);
    if (Name.isEmpty())
        Name = "download";
    if (QFileInfo::exists(Folder + QDir::separator() + Name))
    {
        // Cut at the first dot, so a compound suffix stays whole: with "a.tar.gz" taken, the next
        // names tried are "a(1).tar.gz", then "a(2).tar.gz".
        int const Dot = Name.indexOf('.');
        QString const Base = Dot < 0 ? Name : Name.left(Dot);
        QString const Suffix = Dot < 0 ? QString() : Name.mid(Dot + 1);
        QString Candidate;
        for (int n = 1;; ++n)
        {
            Candidate = Base + "(" + QString::number(n) + ")." + Suffix;
            if (!QFileInfo::exists(Folder + QDir::separator() + Candidate))
                break;
        }
        Name = Candidate;
    }

    m_TargetFile = new QFile(Folder + QDir::separator() + Name);
    // WriteOnly truncates an existing file, hence the search for a free name above. On failure no
    // request is sent, the state keeps its value and no signal follows: false is the whole answer.
    if (!m_TargetFile->open(QIODevice::WriteOnly))
    {
        delete m_TargetFile;
        m_TargetFile = nullptr;
        return false;
    }
    // Must precede the connect, which uses the m_CurrentReply set here. The in-memory variant
    // leaves readyRead unconnected, so its data gathers in the reply.
    StartRequest(Url);
    connect(m_CurrentReply, &QNetworkReply::readyRead, this, &CLASS_UTILS_DOWNLOAD::SLOT_OnReadyRead,
            Qt::QueuedConnection);
    return true;
}

bool CLASS_UTILS_DOWNLOAD::LaunchDownloadToByteArray(QUrl const &Url)
{
    if (m_State == DOWNLOAD_STATE_RUNNING)
        return false;
    StartRequest(Url);
    return true;
}

void CLASS_UTILS_DOWNLOAD::StartRequest(QUrl const &Url)
{
    QNetworkRequest Request(Url);
    // Redirects are followed, except from https to http.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *Reply = m_Manager.get(Request);
    connect(Reply, &QNetworkReply::sslErrors, this, &CLASS_UTILS_DOWNLOAD::SLOT_sslErrors, Qt::QueuedConnection);
    connect(Reply, &QNetworkReply::downloadProgress, this, &CLASS_UTILS_DOWNLOAD::SIGNAL_UpdateDownloadProgress,
            Qt::QueuedConnection);
    m_State = DOWNLOAD_STATE_RUNNING;
    m_CurrentReply = Reply;
}

void CLASS_UTILS_DOWNLOAD::CancelDownload()
{
    // abort() makes the reply finish with an error, so the state stays RUNNING until
    // SLOT_DownloadFinished takes its failure branch and removes the partial file.
    if (m_CurrentReply != nullptr)
        m_CurrentReply->abort();
}

void CLASS_UTILS_DOWNLOAD::SLOT_sslErrors(QList<QSslError> sslErrors)
{
    // Only traced: as ignoreSslErrors is not called, the request fails and its end is handled in
    // SLOT_DownloadFinished.
    for (QSslError const &Error : sslErrors)
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "SSL error: " + Error.errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
}

void CLASS_UTILS_DOWNLOAD::SLOT_OnReadyRead()
{
    // A queued call can arrive after the download was detached; the pointers are then null and
    // there is nothing left to write.
    if (m_TargetFile != nullptr && m_CurrentReply != nullptr)
        m_TargetFile->write(m_CurrentReply->readAll());
}

void CLASS_UTILS_DOWNLOAD::SLOT_DownloadFinished(QNetworkReply *reply)
{
    if (reply == nullptr)
        return;
    // The download is detached before anything is emitted, so a receiver may
    // launch the next one from its slot.
    QFile *const File = m_TargetFile;
    m_TargetFile = nullptr;
    m_CurrentReply = nullptr;
    // deleteLater leaves both objects usable for the rest of this slot, which still reads the
    // error, the data and the file name.
    reply->deleteLater();
    if (File != nullptr)
        File->deleteLater();

    if (reply->error() != QNetworkReply::NoError)
    {
        if (File != nullptr)
        {
            File->close();
            File->remove();
        }
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Download of " + reply->url().toString(QUrl::FullyEncoded) +
                               " failed: " + reply->errorString(),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        // Set before the signal, since a receiver that launches again from its slot would be
        // refused while the state is RUNNING.
        m_State = DOWNLOAD_STATE_FAILED;
        emit SIGNAL_DownloadFailed();
    }
    else if (File != nullptr)
    {
        // Data still buffered in the reply belongs to the file too.
        File->write(reply->readAll());
        File->flush();
        File->close();
        QvTracesLevelDebug("Download finished : " + File->fileName());
        m_State = DOWNLOAD_STATE_FINISHED;
        emit SIGNAL_DownloadFinished(File->fileName());
    }
    else
    {
        m_State = DOWNLOAD_STATE_FINISHED;
        emit SIGNAL_DownloadToByteArrayFinished(reply->readAll());
    }
}
