#ifndef UTILS_LASTKEYLOOKUP_H
#define UTILS_LASTKEYLOOKUP_H

// A look-up of a pointer by a text key that keeps the last key found: the
// same text asked again (the same shared data, as a caller passing on its own
// copy of the key does) is answered without hashing. Forget it whenever an
// entry leaves the table.

#include <QHash>
#include <QString>

template <typename T> class T_UTILS_LAST_KEY_LOOKUP
{
public:
    T *Find(QHash<QString, T *> const &Table, QString const &Key)
    {
        if (Last != nullptr && Key.constData() == LastKey.constData())
            return Last;
        T *Found = Table.value(Key, nullptr);
        if (Found != nullptr)
        {
            LastKey = Key;
            Last = Found;
        }
        return Found;
    }
    void Forget()
    {
        Last = nullptr;
        LastKey.clear();
    }

private:
    QString LastKey;
    T *Last = nullptr;
};

#endif
