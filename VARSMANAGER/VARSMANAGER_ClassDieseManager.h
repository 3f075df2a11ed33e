#ifndef VARSMANAGER_CLASSDIESEMANAGER_H
#define VARSMANAGER_CLASSDIESEMANAGER_H

// Serves the bulk re-send requests written to the request variable: each
// request is queued and served in timer-driven batches of bounded size, every
// value being read with a source list that names the requesting client. A
// request waits while its client has a backlog of unsent output, and is
// dropped once its client is let go for not reading.

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class QTimer;
template <typename T> class CLASS_VARS_SIGNED;

struct T_DIESE_REQUEST
{
    QStringList Sources;
    unsigned char Mode = 0;
    int NextVariable = 0;
    int NextIndex = 0;
};

class CLASS_DIESE_MANAGER : public QObject
{
    Q_OBJECT
public:
    // Largest number of indexes visited by one batch.
    static constexpr unsigned int BATCH_BUDGET = 4999;
    // Variables with more indexes than this are re-sent from their stored
    // (non-default) entries only, never walked index by index.
    static constexpr int HUGE_VARIABLE = 100000;

    CLASS_DIESE_MANAGER(CLASS_VARS_SIGNED<int> *RequestVar, QList<CLASS_VARS *> Vars, QStringList const &ReadSources,
                        QObject *Parent = nullptr);
    ~CLASS_DIESE_MANAGER() override;

    void SetCacheValue(unsigned int LinearIndex, unsigned char Value, QStringList *Sources);
    unsigned char GetCacheValue(unsigned int LinearIndex, QStringList *Sources);

    bool DieseAllMode(CLASS_VARS *Var, QStringList const &Sources, unsigned int *BatchCount);
    bool DieseFilterDefaultMode(CLASS_VARS *Var, QStringList const &Sources, int *NextIndex, unsigned int *BatchCount);

    int PendingRequests() const { return Requests.size(); }

public slots:
    void NewDieseRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void BackgroundDieseManager();

private:
    bool Skipped(CLASS_VARS *Var) const;
    // The first request whose requester is not backlogged; -1 when none.
    int FirstReadyRequest() const;
    // Takes a request out and tells its requester it is done ("#" = 0).
    void FinishRequest(int Position);
    bool StoredEntriesMode(CLASS_VARS *Var, QStringList const &Sources, int *NextIndex, unsigned int *BatchCount);

    CLASS_VARS_SIGNED<int> *RequestVar;
    QList<CLASS_VARS *> Vars;
    QHash<QString, QList<CLASS_VARS *>> EmitterLists;
    QStringList ReadSources;
    QHash<QString, unsigned char> Cache;
    QList<T_DIESE_REQUEST *> Requests;
    QTimer *Timer;
};

extern CLASS_DIESE_MANAGER *VarsExtDieseManager;

#endif
