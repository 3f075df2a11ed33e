#ifndef DRXQVJANSWER_H
#define DRXQVJANSWER_H

// What a device's QVJ transcoder sends for one decoded event of a get: the
// prepared answer, or for the read of a variable the encoding of the value
// that the read hands to the binding (its terminator left out).

#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QByteArray>
#include <QStringList>

namespace DrxTest
{
inline QByteArray QvjGetAnswer(CLASS_VARS_TRANSCODER &Transcoder, CLASS_VARS_TRANSCODER::T_EVT_INFO const &Event)
{
    if (Event.EvtType != CLASS_VARS_TRANSCODER::READ_IDX || Event.VarDesc == nullptr || Event.Value.isValid())
        return Event.Value.toByteArray();
    CLASS_VARS_TRANSCODER::T_EVT_INFO Read = Event;
    Read.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
    Read.Value = Event.VarDesc->LinearGetValue(QStringList{"INTERNAL"}, Event.LinearIndex, QString());
    QByteArray Out;
    Transcoder.Encode(Read, Out);
    Out.chop(Transcoder.GetEncodeTerm().size());
    return Out;
}
} // namespace DrxTest

#endif
