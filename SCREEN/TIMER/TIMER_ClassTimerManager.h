#ifndef TIMER_CLASSTIMERMANAGER_H
#define TIMER_CLASSTIMERMANAGER_H

// Runs the four on-screen timers: one timer object per timer, of the kind its
// type variable names; start, stop and reset commands, durations, offsets and
// colours; publishes each timer's value and colour texts whenever its whole
// second or a colour changes, and asks for its picture then.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <vector>

class CLASS_ABSTRACT_TIMER;
class CLASS_VARS;

class CLASS_TIMER_MANAGER : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_TIMER_MANAGER(QObject *Parent = nullptr);
    ~CLASS_TIMER_MANAGER() override;

    // The tick; runs every 200 ms from TimerModule.
    void TimerEvent();
    CLASS_ABSTRACT_TIMER *CreateNewTimer(int Timer);
    void CreateThumbnail(int Timer);

    QList<CLASS_ABSTRACT_TIMER *> const &GetTimerList() const { return TimerList; }
    QTimer const &GetTimerModule() const { return TimerModule; }
    bool GetThumbnailInhibit() const { return ThumbnailInhibit; }

    // Relative to the session folder.
    static QString const ThumbnailFolder;
    static QString const MediaFolder;
    // The files the constructor makes: the thumbnail folder, then one result
    // per timer (its link to the web application's picture).
    static std::vector<bool> MakeStartFiles();

public slots:
    void SLOT_CurrentTimeOffsetChangedRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                              QVariant const &newValue);
    void SLOT_ChangeStateRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                 QVariant const &newValue);
    void SLOT_CountdownDurationChangedRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                              QVariant const &newValue);
    void SLOT_TypeChangedRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                 QVariant const &newValue);
    void SLOT_ForceRedrawThumbnailRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                          QVariant const &newValue);
    void SLOT_TimerSnapshotInhibitRequest(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                          QVariant const &newValue);
    void SLOT_TimerBackgroundColorChanged(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                          QVariant const &newValue);
    void SLOT_TimerTextColorChanged(CLASS_VARS *varDesc, QStringList const &srcEvt, int linearIndex,
                                    QVariant const &newValue);
    void SLOT_CountdownEnded(int id);

private:
    CLASS_ABSTRACT_TIMER *Entry(int Timer) const;
    qint64 Now() const;
    void SetStatus(int Timer, int Status);

    QList<CLASS_ABSTRACT_TIMER *> TimerList;
    QTimer TimerModule;
    QElapsedTimer ElapsedClock;
    bool ThumbnailInhibit = true;
};

// Colour texts of a timer: alpha, red, green, blue as lowercase hex digits.
QString TIMER_BuildBackgroundColorText(int Timer);
QString TIMER_BuildTextColorText(int Timer);

#endif
