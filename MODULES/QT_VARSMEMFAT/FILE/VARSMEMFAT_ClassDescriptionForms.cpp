/*
 * Pairs description objects with their encoded bytes. The name tables are borrowed by pointer,
 * while the forms sit in one hash keyed by object address, whatever the class. A lookup by name
 * finds the object in its class's table, then its form by that address.
 */
#include "VARSMEMFAT_ClassDescriptionForms.h"

CLASS_VARS_DESCRIPTION_FORMS::CLASS_VARS_DESCRIPTION_FORMS(int Type,
                                                           QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable,
                                                           QHash<QString, CLASS_VARS_DIM const *> const *DimTable,
                                                           QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable)
    : SaveType(Type), Enums(EnumTable), Dims(DimTable), Indexes(IndexTable)
{
}

void CLASS_VARS_DESCRIPTION_FORMS::SetForm(void const *Object, QByteArray const &Form)
{
    // A second form for the same address replaces the first.
    Forms.insert(Object, Form);
}

QByteArray const *CLASS_VARS_DESCRIPTION_FORMS::FormOf(void const *Object) const
{
    // The result points into the hash itself, where value() would give a temporary copy; it must
    // not be kept across a later SetForm.
    auto const It = Forms.constFind(Object);
    return It == Forms.constEnd() ? nullptr : &*It;
}

template <typename OBJ>
OBJ const *CLASS_VARS_DESCRIPTION_FORMS::FindIn(QHash<QString, OBJ const *> const *Table, QString const &Name,
                                                QByteArray const **Form) const
{
    OBJ const *Object = Table != nullptr ? Table->value(Name, nullptr) : nullptr;
    *Form = Object != nullptr ? FormOf(Object) : nullptr;
    // A name in the table whose object has no form gives null too, so a non-null result guarantees
    // a form.
    return *Form != nullptr ? Object : nullptr;
}

// Only the classes specialised here have a body; Find with another one would not link.
template <>
CLASS_VARS_ENUM const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_ENUM>(QString const &Name,
                                                                           QByteArray const **Form) const
{
    return FindIn(Enums, Name, Form);
}

template <>
CLASS_VARS_DIM const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_DIM>(QString const &Name,
                                                                         QByteArray const **Form) const
{
    return FindIn(Dims, Name, Form);
}

template <>
CLASS_VARS_INDEX const *CLASS_VARS_DESCRIPTION_FORMS::Find<CLASS_VARS_INDEX>(QString const &Name,
                                                                             QByteArray const **Form) const
{
    return FindIn(Indexes, Name, Form);
}
