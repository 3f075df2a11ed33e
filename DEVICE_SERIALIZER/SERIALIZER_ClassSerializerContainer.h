#ifndef SERIALIZER_CLASSSERIALIZERCONTAINER_H
#define SERIALIZER_CLASSSERIALIZERCONTAINER_H

// One JSON module file of a configuration export: JSON objects filed under
// names, newest first within a name. The text form holds one array per name;
// reading it back reverses each array, so the order of appending survives one
// write and one read.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMultiMap>
#include <QString>

class CLASS_SERIALIZER_CONTAINER
{
public:
    CLASS_SERIALIZER_CONTAINER() = default;

    // Files a copy of Object under Name, before the entries already there.
    void Append(QString const &Name, QJsonObject const &Object);
    bool Contains(QString const &Name, QJsonObject const &Object) const;
    bool Empty() const { return Entries.isEmpty(); }
    // The objects filed under Name, newest first.
    QList<QJsonObject> GetJSonObjectList(QString const &Name) const;

    QJsonObject ToJson() const;
    // Indented JSON text of ToJson.
    QByteArray Serialize() const;
    // Files every element of every array member (a non-array counts as
    // empty, a non-object element as an empty object), keys in ascending order.
    void FromJson(QJsonObject const &Json);
    // Text that is not a JSON object adds nothing.
    void Deserialize(QByteArray const &Text);

private:
    QMultiMap<QString, QJsonObject> Entries;
};

#endif
