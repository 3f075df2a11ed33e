#ifndef VARSMANAGER_CLASSVARSENUM_H
#define VARSMANAGER_CLASSVARSENUM_H

// A named set of integer values, each with a literal, an optional display label
// and an optional abbreviated label. Read-only once constructed.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <mutex>
#include <vector>

class QBitArray;
class QJsonObject;

class CLASS_VARS_ENUM
{
public:
    // Shares the caller's maps, which must outlive the enumeration unchanged.
    // A null label map is replaced by an owned empty one.
    CLASS_VARS_ENUM(QString const &Name, QMap<int, QString> const *Values, QMap<int, QString> const *Labels,
                    QMap<int, QString> const *AbbrevLabels, unsigned int Revision);
    // Copies the three maps.
    CLASS_VARS_ENUM(QString const &Name, QMap<int, QString> const &Values, QMap<int, QString> const &Labels,
                    QMap<int, QString> const &AbbrevLabels, unsigned int Revision);
    // Rebuilds an enumeration from the object ToJson wrote.
    explicit CLASS_VARS_ENUM(QJsonObject const &Json);
    ~CLASS_VARS_ENUM();

    CLASS_VARS_ENUM(CLASS_VARS_ENUM const &) = delete;
    CLASS_VARS_ENUM &operator=(CLASS_VARS_ENUM const &) = delete;

    bool IsValid() const { return Valid; }
    QString const &GetName() const { return Name; }
    unsigned int GetVerVarRevision() const { return Revision; }

    int GetMin() const;
    int GetMax() const;
    int GetCount() const;

    QMap<int, QString> const *GetValues() const { return Values; }
    QMap<int, QString> const *GetLabels() const { return Labels; }

    int GetDigitalValue(QString const &Literal) const;
    QString GetLiteralValue(int Value) const;
    // GetLiteralValue(Value) as a JSON string, made once for every value.
    QByteArray const &GetJsonLiteral(int Value) const;
    QString GetLabel(int Value) const;
    QString GetAbbrevLabel(int Value) const;

    QBitArray GetAllTrueBitArray() const;
    QBitArray GetAllFalseBitArray() const;
    QBitArray EnumListToBitArray(QList<int> const &List) const;

    QJsonObject ToJson() const;

private:
    void BuildLiteralTable();
    void BuildJsonLiterals() const;
    void Release();

    QString Name;
    QMap<int, QString> const *Values = nullptr;
    QHash<QString, int> LiteralTable;
    QMap<int, QString> const *Labels = nullptr;
    QMap<int, QString> const *AbbrevLabels = nullptr;
    unsigned int Revision = 0;
    bool OwnValues = false;
    bool OwnLabels = false;
    bool OwnAbbrevLabels = false;
    bool Valid = false;
    // The JSON literals: by value from JsonMin when the values are close
    // together, else by value in JsonSparse.
    mutable std::once_flag JsonLiteralsMade;
    mutable int JsonMin = 0;
    mutable std::vector<QByteArray> JsonDense;
    mutable QHash<int, QByteArray> JsonSparse;
};

#endif
