#include "SERIALIZER_ClassSerializerContainer.h"
#include "QT_UTILS/UTILS_Json.h"

#include <QJsonArray>
#include <QJsonDocument>

void CLASS_SERIALIZER_CONTAINER::Append(QString const &Name, QJsonObject const &Object)
{
    Entries.insert(Name, Object);
}

bool CLASS_SERIALIZER_CONTAINER::Contains(QString const &Name, QJsonObject const &Object) const
{
    return Entries.contains(Name, Object);
}

QList<QJsonObject> CLASS_SERIALIZER_CONTAINER::GetJSonObjectList(QString const &Name) const
{
    return Entries.values(Name);
}

QJsonObject CLASS_SERIALIZER_CONTAINER::ToJson() const
{
    QJsonObject Json;
    for (QString const &Name : Entries.uniqueKeys())
    {
        QJsonArray Array;
        for (auto It = Entries.constFind(Name); It != Entries.constEnd() && It.key() == Name; ++It)
            Array.append(It.value());
        Json.insert(Name, Array);
    }
    return Json;
}

QByteArray CLASS_SERIALIZER_CONTAINER::Serialize() const
{
    return QJsonDocument(ToJson()).toJson();
}

void CLASS_SERIALIZER_CONTAINER::FromJson(QJsonObject const &Json)
{
    for (QString const &Name : Json.keys())
        for (QJsonValue const Element : Json.value(Name).toArray())
            Append(Name, Element.toObject());
}

void CLASS_SERIALIZER_CONTAINER::Deserialize(QByteArray const &Text)
{
    FromJson(UTILS_JsonParse(Text).object());
}
