#ifndef UTILS_JSON_H
#define UTILS_JSON_H

// Parses JSON that comes from outside the program. Qt's parser keeps the
// memory of a value that a later member with the same key replaces; this
// reader gives the earlier members of a repeated key another name for the
// parse and drops them afterwards, so the result is Qt's own (the last
// member wins, the same errors) without the leak. Keys are the same as Qt
// compares them; where its comparisons do not agree with each other (keys
// holding raw NUL bytes or lone surrogates), a chain of keys it joins keeps
// only its last member.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

// As QJsonDocument::fromJson; Error's offset refers to Text.
QJsonDocument UTILS_JsonParse(QByteArray const &Text, QJsonParseError *Error = nullptr);

// The number of objects of Text in which a key repeats (the scan the parse
// runs first).
int UTILS_JsonRepeatedKeyObjects(QByteArray const &Text);

// A JSON number truncated toward zero and held within 64 or 32 signed bits
// (the nearest bound beyond them; 0 for anything but a finite number).
qint64 UTILS_JsonTruncatedInt64(QJsonValue const &Value);
int UTILS_JsonTruncatedInt32(QJsonValue const &Value);
// The low 32 bits of the 64-bit truncation, as stored revisions are read.
unsigned int UTILS_JsonLow32(QJsonValue const &Value);

#endif
