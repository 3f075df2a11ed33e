#ifndef VARSMANAGER_CLASSABSTRACTVARSMEMINFO_H
#define VARSMANAGER_CLASSABSTRACTVARSMEMINFO_H

// Persistence description of a variable: whether it is protected, which banks
// may store it, and per registered bank its identifier and pending-save flag.

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

class QJsonObject;

class CLASS_ABSTRACT_VARSMEM_INFO
{
public:
    struct _BANK_MEM_INFO
    {
        int Identifier = -1;
        bool SaveFlag = false;
    };

    explicit CLASS_ABSTRACT_VARSMEM_INFO(bool Protected);
    virtual ~CLASS_ABSTRACT_VARSMEM_INFO();

    CLASS_ABSTRACT_VARSMEM_INFO(CLASS_ABSTRACT_VARSMEM_INFO const &) = delete;
    CLASS_ABSTRACT_VARSMEM_INFO &operator=(CLASS_ABSTRACT_VARSMEM_INFO const &) = delete;

    virtual QJsonObject ToJson() const = 0;

    bool IsProtected() const { return Protected; }
    void SetProtectedTag(bool Value) { Protected = Value; }
    void AddSupportedBank(QString const &Bank) { SupportedBanks.append(Bank); }
    bool IsSupportedBank(QString const &Bank) const { return SupportedBanks.contains(Bank); }
    QStringList const &GetSupportedBanks() const { return SupportedBanks; }

    void Register(QString const &Bank, int Identifier);
    void Unregister(QString const &Bank);
    int GetIdentifier(QString const &Bank) const;
    void SetSaveFlag(QString const &Bank, bool Flag);
    // Safe to call from any thread while the bank thread sets or clears flags.
    bool IsBeingSaved() const { return PendingSaves.load(std::memory_order_acquire) > 0; }

private:
    bool Protected;
    QStringList SupportedBanks;
    QHash<QString, _BANK_MEM_INFO> Registrations;
    std::atomic<int> PendingSaves{0};
};

#endif
