/*
 * Stores variable pointers in a hash table with linear probing, where a null Var marks a free
 * slot. FromLists sizes the table once and inserts the variables in order; both value() overloads
 * then go through the same Find. Insertion, lookup and rehashing share one probing rule, so they
 * must change together. They rely on a power-of-two slot count, on Mask being that count less one,
 * and on free slots remaining to end a probe.
 */
#include "VARSMANAGER_ClassVarsKeyTable.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

namespace
{
unsigned CodeOf(QChar C)
{
    return C.unicode();
}
unsigned CodeOf(char C)
{
    // Going through unsigned char gives bytes above 127 the same number as the matching QChar. A
    // signed char would be sign-extended, and such keys would hash differently from their QString
    // form.
    return static_cast<unsigned char>(C);
}

// FNV-1a over the code points: a Latin-1 text and the same QString hash alike.
template <typename CHAR> unsigned Hash(CHAR const *Text, int Size)
{
    unsigned H = 2166136261u;
    for (int I = 0; I < Size; ++I)
        H = (H ^ CodeOf(Text[I])) * 16777619u;
    return H;
}
unsigned HashOf(QString const &Key)
{
    return Hash(Key.constData(), Key.size());
}
unsigned HashOf(QLatin1String Key)
{
    return Hash(Key.data(), Key.size());
}
} // namespace

void CLASS_VARS_KEY_TABLE::Reserve(int Wanted)
{
    // At most half the slots are taken.
    int Capacity = 16;
    // For 9 keys, 16 is below 18, so the capacity becomes 32. It stays a power of two, which lets
    // Mask replace a modulo.
    while (Capacity < 2 * Wanted)
        Capacity *= 2;
    // A smaller request leaves the table as it is; this never shrinks it.
    if (Capacity > int(Slots.size()))
        Rehash(Capacity);
}

void CLASS_VARS_KEY_TABLE::Clear()
{
    Slots.clear();
    Mask = 0;
    Count = 0;
}

void CLASS_VARS_KEY_TABLE::Rehash(int Capacity)
{
    std::vector<T_ENTRY> Old(static_cast<size_t>(Capacity));
    Old.swap(Slots);
    Mask = unsigned(Capacity - 1);
    for (T_ENTRY &Entry : Old)
    {
        if (Entry.Var == nullptr)
            continue;
        // Slots are found again from the stored hash without reading the text. Keys are already
        // distinct, so the first free slot will do.
        unsigned Slot = Entry.Hash & Mask;
        while (Slots[Slot].Var != nullptr)
            Slot = (Slot + 1) & Mask;
        Slots[Slot] = std::move(Entry);
    }
}

void CLASS_VARS_KEY_TABLE::Insert(QString const &Key, CLASS_VARS *Var)
{
    if (Var == nullptr)
        return;
    // Growth comes before probing so that a free slot exists to stop the loop. With 16 slots and 8
    // keys, 2 * 9 exceeds 16 and the table doubles to 32, even if the key turns out to be present.
    if (2 * (Count + 1) > int(Slots.size()))
        Rehash(Slots.empty() ? 16 : int(Slots.size()) * 2);
    unsigned const H = HashOf(Key);
    unsigned Slot = H & Mask;
    while (Slots[Slot].Var != nullptr)
    {
        if (Slots[Slot].Hash == H && Slots[Slot].Key == Key)
        {
            // The key is already counted, so only the variable changes.
            Slots[Slot].Var = Var;
            return;
        }
        Slot = (Slot + 1) & Mask;
    }
    Slots[Slot].Key = Key;
    Slots[Slot].Var = Var;
    Slots[Slot].Hash = H;
    ++Count;
}

template <typename KEY> CLASS_VARS *CLASS_VARS_KEY_TABLE::Find(KEY const &Key, CLASS_VARS *Default) const
{
    // Without slots, even index 0 could not be read.
    if (Slots.empty())
        return Default;
    unsigned const H = HashOf(Key);
    // A free slot proves the key absent: entries are not removed singly, so no gap can open in a
    // probe run.
    for (unsigned Slot = H & Mask; Slots[Slot].Var != nullptr; Slot = (Slot + 1) & Mask)
        if (Slots[Slot].Hash == H && Slots[Slot].Key == Key)
            return Slots[Slot].Var;
    return Default;
}

CLASS_VARS *CLASS_VARS_KEY_TABLE::value(QString const &Key, CLASS_VARS *Default) const
{
    return Find(Key, Default);
}

CLASS_VARS *CLASS_VARS_KEY_TABLE::value(QLatin1String Key, CLASS_VARS *Default) const
{
    return Find(Key, Default);
}

CLASS_VARS_KEY_TABLE CLASS_VARS_KEY_TABLE::FromLists(QList<QList<CLASS_VARS *> const *> const &Lists, T_KEY_OF KeyOf)
{
    CLASS_VARS_KEY_TABLE Table;
    int Count = 0;
    // Null variables and repeated keys are counted too, so the sum is an upper bound and the
    // inserts below never rehash.
    for (QList<CLASS_VARS *> const *List : Lists)
        Count += List != nullptr ? List->size() : 0;
    Table.Reserve(Count);
    for (QList<CLASS_VARS *> const *List : Lists)
    {
        if (List == nullptr)
            continue;
        for (CLASS_VARS *Var : *List)
            if (Var != nullptr)
                Table.Insert((Var->*KeyOf)(), Var);
    }
    return Table;
}
