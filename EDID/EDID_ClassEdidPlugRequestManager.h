#ifndef EDID_CLASSEDIDPLUGREQUESTMANAGER_H
#define EDID_CLASSEDIDPLUGREQUESTMANAGER_H

// Decoding of the EDIDs that the internal link reports for the plugs of the
// monitoring outputs or of the outputs: every plug once at the end of each
// start-up synchronisation, then each plug whose bytes, size code or validity
// change. The monitoring-output and output managers are this class over their
// own variables.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BYTE_ARRAY;
class CLASS_VARS_DIM;
class CLASS_VARS_INDEX;
template <typename T> class CLASS_VARS_SIGNED;

class CLASS_EDID_PLUG_REQUEST_MANAGER : public QObject
{
public:
    typedef void (*T_DECODER)(QByteArray const &Data, int Output, int Plug, int SizeCode);
    struct T_PLUG_EDID
    {
        CLASS_VARS_BYTE_ARRAY *Data;
        CLASS_VARS_SIGNED<int> *Size;
        CLASS_VARS_BOOL *Validity;
        CLASS_VARS_INDEX const *Index;
        CLASS_VARS_DIM const *OutputDim;
        CLASS_VARS_DIM const *PlugDim;
        T_DECODER Decoder;
    };

    CLASS_EDID_PLUG_REQUEST_MANAGER(T_PLUG_EDID const &Plugs, QObject *Parent);

    // A change of a plug's bytes, size code or validity.
    void NewEdidDataAvailable(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    // Decodes every plug.
    void SLOT_SynchroFinished() const;

private:
    void Decode(int LinearIndex, int Output, int Plug) const;

    T_PLUG_EDID Plugs;
};

#endif
