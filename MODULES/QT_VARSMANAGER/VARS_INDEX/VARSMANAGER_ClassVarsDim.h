#ifndef VARSMANAGER_CLASSVARSDIM_H
#define VARSMANAGER_CLASSVARSDIM_H

// A named integer range Min..Max that one coordinate of an index runs over,
// optionally named by an enumeration. Read-only once constructed.

#include <QHash>
#include <QString>

class CLASS_VARS_ENUM;
class QJsonObject;

class CLASS_VARS_DIM
{
public:
    // Min and Max are taken as signed 32-bit values; nothing is checked.
    CLASS_VARS_DIM(QString const &Name, unsigned int Min, unsigned int Max, CLASS_VARS_ENUM const *Enum,
                   unsigned int Revision);
    // Rebuilds a dimension from the object ToJson wrote; "EnumName" is looked
    // up in Enums (an unknown name leaves the dimension without enumeration).
    CLASS_VARS_DIM(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    virtual ~CLASS_VARS_DIM();

    CLASS_VARS_DIM(CLASS_VARS_DIM const &) = delete;
    CLASS_VARS_DIM &operator=(CLASS_VARS_DIM const &) = delete;

    bool IsValid() const { return Valid; }
    QString const &GetName() const { return Name; }
    int GetMinValue() const { return Min; }
    int GetMaxValue() const { return Max; }
    int GetNumberOfValues() const;
    CLASS_VARS_ENUM const *GetEnum() const { return Enum; }
    unsigned int GetVerVarRevision() const { return Revision; }
    bool IsInRange(int Value) const { return Value >= Min && Value <= Max; }

    QJsonObject ToJson() const;

private:
    bool Valid = false;
    QString Name;
    int Min = 0;
    int Max = 0;
    CLASS_VARS_ENUM const *Enum = nullptr;
    unsigned int Revision = 0;
};

#endif
