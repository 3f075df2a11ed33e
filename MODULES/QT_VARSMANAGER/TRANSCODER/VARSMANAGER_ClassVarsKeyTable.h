#ifndef VARSMANAGER_CLASSVARSKEYTABLE_H
#define VARSMANAGER_CLASSVARSKEYTABLE_H

// Variables by a text key (a name or a command code): open addressing over
// one array, a later variable of a key replacing an earlier one. Nothing is
// allocated per entry, and a Latin-1 key is looked up without a QString.
// Read like a QHash; filled by one thread before it is read by several.

#include <QLatin1String>
#include <QList>
#include <QString>

#include <vector>

class CLASS_VARS;

class CLASS_VARS_KEY_TABLE
{
public:
    typedef QString const &(CLASS_VARS::*T_KEY_OF)() const;
    // The variables of the lists (null lists and variables left out) under
    // the key KeyOf gives, in the lists' order.
    static CLASS_VARS_KEY_TABLE FromLists(QList<QList<CLASS_VARS *> const *> const &Lists, T_KEY_OF KeyOf);

    // Room for Count keys without growing.
    void Reserve(int Count);
    void Clear();
    void Insert(QString const &Key, CLASS_VARS *Var);

    CLASS_VARS *value(QString const &Key, CLASS_VARS *Default = nullptr) const;
    CLASS_VARS *value(QLatin1String Key, CLASS_VARS *Default = nullptr) const;
    bool contains(QString const &Key) const { return value(Key) != nullptr; }
    int size() const { return Count; }

private:
    struct T_ENTRY
    {
        QString Key;
        CLASS_VARS *Var = nullptr;
        unsigned Hash = 0;
    };
    template <typename KEY> CLASS_VARS *Find(KEY const &Key, CLASS_VARS *Default) const;
    void Rehash(int Capacity);

    std::vector<T_ENTRY> Slots;
    unsigned Mask = 0;
    int Count = 0;
};

#endif
