#ifndef VARSMEMFAT_CLASSDESCRIPTIONFORMS_H
#define VARSMEMFAT_CLASSDESCRIPTIONFORMS_H

// The stored form of descriptions known ahead (the catalogue's, made at build
// time by the same encoder): a file bank reading a description folder whose
// newest file holds exactly the form of the object of that name takes that
// object as it is, without decoding the file, and a bank saving the object
// writes its form without encoding it again. Filled once before the banks
// load and read-only afterwards, so that any thread may read it.

#include <QByteArray>
#include <QHash>
#include <QString>

class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

class CLASS_VARS_DESCRIPTION_FORMS
{
public:
    // The objects by name; the tables outlive this and no longer change.
    CLASS_VARS_DESCRIPTION_FORMS(int SaveType, QHash<QString, CLASS_VARS_ENUM const *> const *Enums,
                                 QHash<QString, CLASS_VARS_DIM const *> const *Dims,
                                 QHash<QString, CLASS_VARS_INDEX const *> const *Indexes);

    // Form is what a bank of the save type writes for Object (one of the
    // tables'), and decodes back to an object equal to it.
    void SetForm(void const *Object, QByteArray const &Form);

    // The save type of CLASS_VARS_BANK_FILE the forms are written in.
    int GetSaveType() const { return SaveType; }
    // The object of that name and its form; null (and no form) when the
    // object or its form is unknown. OBJ is one of the three classes above.
    template <typename OBJ> OBJ const *Find(QString const &Name, QByteArray const **Form) const;
    // The form of an object; null for an object without one.
    QByteArray const *FormOf(void const *Object) const;

private:
    template <typename OBJ>
    OBJ const *FindIn(QHash<QString, OBJ const *> const *Table, QString const &Name, QByteArray const **Form) const;

    int SaveType;
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums;
    QHash<QString, CLASS_VARS_DIM const *> const *Dims;
    QHash<QString, CLASS_VARS_INDEX const *> const *Indexes;
    QHash<void const *, QByteArray> Forms;
};

template <>
CLASS_VARS_ENUM const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_ENUM>(QString const &, QByteArray const **) const;
template <>
CLASS_VARS_DIM const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_DIM>(QString const &, QByteArray const **) const;
template <>
CLASS_VARS_INDEX const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_INDEX>(QString const &,
                                                                             QByteArray const **) const;

#endif
