#ifndef VARSMANAGER_INDEXVALUES_H
#define VARSMANAGER_INDEXVALUES_H

// One value per dimension of an index, as an indexed get or set takes it: a
// braced list ({Output}, {Output, k}) is kept inline (indexes have up to four
// dimensions; a longer list goes to the heap) and a std::vector<int> (or a
// run of ints) is read in place, so that the call allocates nothing. It is
// made for one call and not copied: it may point into itself or into the
// caller's values.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

class T_VARS_INDEX_VALUES
{
public:
    T_VARS_INDEX_VALUES() = default;
    T_VARS_INDEX_VALUES(std::initializer_list<int> Values) : Count(Values.size())
    {
        int *To = Inline;
        if (Count > INLINE_COUNT)
        {
            Spill.reset(new int[Count]);
            To = Spill.get();
        }
        std::size_t i = 0;
        for (int const Value : Values)
            To[i++] = Value;
        Data = To;
    }
    T_VARS_INDEX_VALUES(std::vector<int> const &Values) : Data(Values.data()), Count(Values.size()) {}
    // The first Count values at Values, read in place.
    T_VARS_INDEX_VALUES(int const *Values, std::size_t Count) : Data(Values), Count(Count) {}
    T_VARS_INDEX_VALUES(T_VARS_INDEX_VALUES const &) = delete;
    T_VARS_INDEX_VALUES &operator=(T_VARS_INDEX_VALUES const &) = delete;

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    int operator[](std::size_t Position) const { return Data[Position]; }
    int const *begin() const { return Data; }
    int const *end() const { return Data + Count; }

private:
    static constexpr std::size_t INLINE_COUNT = 4;

    int Inline[INLINE_COUNT];
    int const *Data = Inline;
    std::size_t Count = 0;
    std::unique_ptr<int[]> Spill;
};

#endif
