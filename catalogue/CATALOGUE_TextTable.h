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
    template <std::size_t N>
    explicit CATALOGUE_TEXT_TABLE(char const *const (&Entries)[N]) : Table(Entries), Texts(N)
    {
    }

    QString const &At(int Position)
    {
        QString &Text = Texts[static_cast<std::size_t>(Position)];
        if (!Made[Position])
        {
            Text = QString::fromLatin1(Table[Position]);
            Made[Position] = true;
        }
        return Text;
    }

private:
    char const *const *Table;
    std::vector<QString> Texts;
    std::vector<bool> Made = std::vector<bool>(Texts.size(), false);
};

#endif
