/*
 * Gives event types a readable name: the enum overload forwards to the integer one, whose default
 * branch answers ERROR for a number outside the enum, so callers may pass an unchecked value.
 */
#include "VARSMANAGER_ClassVarsTranscoder.h"

CLASS_VARS_TRANSCODER::~CLASS_VARS_TRANSCODER() = default;

QString CLASS_VARS_TRANSCODER::EvtTypeToString(T_EVT_TYPE Type)
{
    return EvtTypeToString(static_cast<int>(Type));
}

QString CLASS_VARS_TRANSCODER::EvtTypeToString(int Type)
{
    switch (Type)
    {
    case WRITE_IDX:
        return QStringLiteral("WRITE_IDX");
    case READ_IDX:
        return QStringLiteral("READ_IDX");
    case READ_ALL:
        return QStringLiteral("READ_ALL");
    case READ_ALL_IGNORE_DEFAULT:
        return QStringLiteral("READ_ALL_IGNORE_DEFAULT");
    case FETCH:
        return QStringLiteral("FETCH");
    default:
        return QStringLiteral("ERROR");
    }
}
