/*
 * Supplies a descriptor whose hooks write a line of text for each call, so that a test can compare
 * the order and arguments of the calls with a list of strings. The flags decide what the hooks
 * with an answer return, and the sources passed in are not recorded.
 */
#ifndef HOOK_RECORDER_H
#define HOOK_RECORDER_H

// A hook descriptor that records every hook call and answers as told.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QBitArray>
#include <QStringList>

// The hooks hold the address of this object. It must stay in place and outlive their use: a copy's
// Desc would still write to the Log of the original.
struct HookRecorder
{
    QStringList Log;
    bool AllowSet = true;
    bool AllowGet = true;
    bool Force = false;
    CLASS_VARS::_VARS_INIT_DESC Desc;

    // Bit arrays and lists have no text form in QVariant and would come out empty. Bit 0 is
    // written first: four bits with 0 and 2 set give "1010".
    static QString Text(QVariant const &Value)
    {
        if (Value.type() == QVariant::BitArray)
        {
            QString Bits;
            QBitArray const Array = Value.toBitArray();
            for (int i = 0; i < Array.size(); ++i)
                Bits += Array.testBit(i) ? '1' : '0';
            return Bits;
        }
        if (Value.type() == QVariant::ByteArray)
            return QString::fromLatin1(Value.toByteArray().toHex());
        if (Value.type() == QVariant::List)
        {
            QStringList Parts;
            for (QVariant const &Element : Value.toList())
                Parts << Element.toString();
            return "[" + Parts.join(",") + "]";
        }
        return Value.toString();
    }

    HookRecorder()
    {
        Desc.ForceChange = [this](CLASS_VARS *, QStringList const &) {
            Log << "force";
            return Force;
        };
        Desc.BeforeGet = [this](CLASS_VARS *, QStringList const &) {
            Log << "beforeget";
            return AllowGet;
        };
        Desc.AfterGet = [this](CLASS_VARS *, QStringList const &, QVariant const &V, int I) {
            Log << QString("afterget %1 %2").arg(I).arg(Text(V));
        };
        Desc.AfterGetAll = [this](CLASS_VARS *, QStringList const &, QList<QVariant> const &Values) {
            Log << QString("aftergetall %1").arg(Values.size());
        };
        // Logged before answering, so a refused call shows too.
        Desc.BeforeSet = [this](CLASS_VARS *, QStringList const &) {
            Log << "beforeset";
            return AllowSet;
        };
        Desc.AfterChange = [this](CLASS_VARS *, QStringList const &, QVariant const &V, int I) {
            Log << QString("changed %1 %2").arg(I).arg(Text(V));
        };
        Desc.AfterNotChange = [this](CLASS_VARS *, QStringList const &, QVariant const &V, int I) {
            Log << QString("notchanged %1 %2").arg(I).arg(Text(V));
        };
    }
};

#endif
