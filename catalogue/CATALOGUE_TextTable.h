#ifndef CATALOGUE_TEXTTABLE_H
#define CATALOGUE_TEXTTABLE_H

// The entries of a constant text table as strings, each made on first use:
// the variables of one group, category or type share one string.

#include <QString>

#include <cstddef>
#include <vector>

class CATALOGUE_TEXT_TABLE
{
public:
    template <std::size_t N> explicit CATALOGUE_TEXT_TABLE(char const *const (&Entries)[N]) : Table(Entries), Texts(N)
    {
    }

    // A made entry is never null, even an empty one.
    QString const &At(int Position)
    {
        QString &Text = Texts[static_cast<std::size_t>(Position)];
        if (Text.isNull())
            Text = QString::fromLatin1(Table[Position]);
        return Text;
    }

private:
    char const *const *Table;
    std::vector<QString> Texts;
};

#endif
