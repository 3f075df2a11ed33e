/*
 * Decides who may read or write an external variable and where its values travel afterwards. The
 * functions are reached through the table VAR_EXT_VarsFctDesc: the Before hooks grant or refuse
 * access by kind of source, the After hooks pick the registries that send the value on. A variable
 * with a cache is answered and announced from here, while one without is passed to the internal
 * registries. The VarsCallBackExtern functions at the end tell other code when these hooks would
 * have no effect, so they must change together with the hooks.
 */
#include "VARSMANAGER_CallBack_Extern.h"

#include "VARSMANAGER_CallBack_Common.h"
#include "VARSMANAGER_CallBack_RegistryDef.h"

static char const ExternPath[] = "VARSMANAGER/VARSMANAGER_CallBack_Extern";

// The hooks below reach each registry as Registry_<name>(). The value kind sends one position with
// its value, the array kind a whole list, and the read kind a position alone, as a request.
VARS_REGISTRY_DEF(ExternPath, Extern, ExtSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, ExtSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, ExtSendGet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, ExtSendGetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, IntSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, IntSendSetAll, T_VARS_SEND_ARRAY_FCT, T_ARRAY_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, IntSendGet, T_VARS_SEND_READ_FCT, T_READ_REGISTRY)
VARS_REGISTRY_DEF(ExternPath, Extern, IntDbusMtvwSendSet, T_VARS_SEND_VALUE_FCT, T_VALUE_REGISTRY)

namespace
{
using VarsCallBack::Bit;
using VarsCallBack::Tag;

void Trace(char const *Function, int Line, QString const &Text)
{
    VarsCallBack::Trace(ExternPath, Function, Line, Text);
}

// The list a read answer travels with: the requester's key is repeated so
// that the answer reaches the requesting client alone.
QStringList AnswerList(QStringList const &Sources)
{
    // Only a list of exactly two entries is extended: {tag, key} becomes {tag, key, key}. The test
    // also keeps at(1) within range, since empty and one-entry lists are returned as they came.
    if (Sources.size() != 2)
        return Sources;
    // A client's requests come with the same list (its binding keeps it):
    // its answer list is made once. The list kept holds its text, so that
    // the same list is known by its shared data alone.
    thread_local QStringList LastSources;
    // One pair for each thread, so no lock is needed. LastSources starts empty and cannot equal a
    // two-entry list, so LastAnswer is not returned before it has been filled.
    thread_local QStringList LastAnswer;
    if (Sources == LastSources)
        return LastAnswer;
    QStringList Answer = Sources;
    Answer.append(Sources.at(1));
    LastSources = Sources;
    LastAnswer = Answer;
    return Answer;
}

void LogChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (!VarsHelpers_HasToBeLogOnInfo(Var) && !VarsHelpers_HasToBeLogOnError(Var))
        return;
    // Made by the trace thread: the name, index and enumeration texts do
    // not change once the catalogue is built.
    QString const Source = Tag(Sources);
    // The lambda runs later in another thread, so source, value and index are captured as copies.
    // Var is captured as a pointer and must still exist when the line is made.
    auto Make = [Var, Source, Value, Index]() {
        QString const Position = VarsHelpers_GetIndexForLog(Var->GetIndex(), Index);
        QString const Shown = VarsHelpers_GetValueForLog(Var, Value);
        QString Text;
        // The 3 is for the separators in "name;position;source;value", so the joined text needs no
        // second allocation.
        Text.reserve(Var->GetVarName().size() + Position.size() + Source.size() + Shown.size() + 3);
        Text += Var->GetVarName();
        Text += QLatin1Char(';');
        Text += Position;
        Text += QLatin1Char(';');
        Text += Source;
        Text += QLatin1Char(';');
        Text += Shown;
        return VarsHelpers_EscapeForLog(Text);
    };
    // A variable enabled for both levels gets one line, at info level.
    if (VarsHelpers_HasToBeLogOnInfo(Var))
        QvTracesLevelInfoMade(Make, TRACES_MESSAGE_TYPE_VARIABLE);
    else
        QvTracesLevelErrorMade(Make, TRACES_MESSAGE_TYPE_VARIABLE);
}

// Log is false for a value that did not change: it is still sent, but leaves no line.
void VarsExtLogAndSend(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index, bool Log)
{
    if (Log)
        LogChange(Var, Sources, Value, Index);
    Registry_ExtSendSet().Send(Var, Sources, Index, Value);
}

// With a cache the change is logged and sent to the external, internal and IntDbusMtvw registries.
// Without one it goes to IntSendSet alone and is not logged.
void ChangeRouting(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    if (Var->HasCache())
    {
        VarsExtLogAndSend(Var, Sources, Value, Index, true);
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    }
    else
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

// Each hook classifies the source tag once and decides on the kind.

bool VarsOnBeforeGet(CLASS_VARS *Var, QStringList const &Sources)
{
    using namespace VarsCallBack;
    // A kind that is not in this list is refused and traced, whatever the variable's flags are.
    // FAV, TPP and DIESE_EXTERN have no bit of their own and follow the external read bit.
    return Access(ExternPath, "VarsOnBeforeGet", __LINE__, "Read", Var, Sources,
                  {{VARS_SRC_EXTERN, VAR_FLAG_READ_EXTERN},
                   {VARS_SRC_FAV, VAR_FLAG_READ_EXTERN},
                   {VARS_SRC_TPP, VAR_FLAG_READ_EXTERN},
                   {VARS_SRC_DIESE_EXTERN, VAR_FLAG_READ_EXTERN},
                   {VARS_SRC_INTERNAL, VAR_FLAG_READ_INTERNAL},
                   {VARS_SRC_MTVW, VAR_FLAG_READ_MTVW},
                   {VARS_SRC_COM_INTERN, VAR_FLAG_READ_COM_INTERN},
                   {VARS_SRC_DIESE_INTERN, VAR_FLAG_READ_COM_INTERN},
                   {VARS_SRC_DEBUG, ACCESS_ALWAYS}});
}

// Answers a read of one position. External kinds get the value when there is a cache; otherwise
// the request goes on through IntSendGet without a value, already carrying the extended source
// list. Internal, MTVW and debug sources cause no send, which VarsCallBackExtern_QuietInternalCopy
// relies on for the internal one.
void VarsOnAfterGet(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (VarsHelpers_IsExternKind(Kind) || Kind == VARS_SRC_DIESE_EXTERN)
    {
        QStringList const Answer = AnswerList(Sources);
        if (Var->HasCache())
            Registry_ExtSendGet().Send(Var, Answer, Index, Value);
        else
            Registry_IntSendGet().Send(Var, Answer, Index);
    }
    else if (Kind == VARS_SRC_COM_INTERN || Kind == VARS_SRC_DIESE_INTERN)
        Registry_IntSendSet().Send(Var, Sources, Index, Value);
}

// Differs from the read of one position: internal and MTVW sources are sent the array too, and the
// cache is not asked about.
void VarsOnAfterGetAll(CLASS_VARS *Var, QStringList const &Sources, QList<QVariant> const &Values)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    if (VarsHelpers_IsExternKind(Kind) || Kind == VARS_SRC_DIESE_EXTERN || Kind == VARS_SRC_INTERNAL ||
        Kind == VARS_SRC_MTVW)
        Registry_ExtSendGetAll().Send(Var, AnswerList(Sources), Values);
    else if (Kind == VARS_SRC_COM_INTERN || Kind == VARS_SRC_DIESE_INTERN)
        Registry_IntSendSetAll().Send(Var, Sources, Values);
}

// INIT, MEM and FACTORY write whatever the flags say; the other listed kinds need their write bit.
// Both DIESE kinds are absent, so they can read but not write.
bool VarsOnBeforeSet(CLASS_VARS *Var, QStringList const &Sources)
{
    using namespace VarsCallBack;
    return Access(ExternPath, "VarsOnBeforeSet", __LINE__, "Write", Var, Sources,
                  {{VARS_SRC_INIT, ACCESS_ALWAYS},
                   {VARS_SRC_MEM, ACCESS_ALWAYS},
                   {VARS_SRC_FACTORY, ACCESS_ALWAYS},
                   {VARS_SRC_EXTERN, VAR_FLAG_WRITE_EXTERN},
                   {VARS_SRC_FAV, VAR_FLAG_WRITE_EXTERN},
                   {VARS_SRC_TPP, VAR_FLAG_WRITE_EXTERN},
                   {VARS_SRC_INTERNAL, VAR_FLAG_WRITE_INTERNAL},
                   {VARS_SRC_MTVW, VAR_FLAG_WRITE_MTVW},
                   {VARS_SRC_COM_INTERN, VAR_FLAG_WRITE_COM_INTERN}});
}

void VarsOnAfterChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    // These two leave before the save request, so such a change is neither saved, logged nor sent.
    if (Kind == VARS_SRC_INIT || Kind == VARS_SRC_IGNORE)
        return;
    // A MEM change is announced like any other but returns before VarsHelpers_RequestSave, so it
    // does not ask for a save of its own.
    if (Kind == VARS_SRC_MEM)
    {
        ChangeRouting(Var, Sources, Value, Index);
        return;
    }
    VarsHelpers_RequestSave(Var, Kind);
    if (VarsHelpers_IsExternKind(Kind) || Kind == VARS_SRC_INTERNAL || Kind == VARS_SRC_MTVW)
        ChangeRouting(Var, Sources, Value, Index);
    else if (Kind == VARS_SRC_COM_INTERN)
    {
        // IntSendSet is left out here: it is the registry that answers this same source in
        // VarsOnAfterGet, so the change is not sent back to where it came from.
        VarsExtLogAndSend(Var, Sources, Value, Index, true);
        Registry_IntDbusMtvwSendSet().Send(Var, Sources, Index, Value);
    }
    else if (Kind != VARS_SRC_FACTORY)
        Trace("VarsOnAfterChange", __LINE__,
              "VarsOnAfterChange on variable " + Var->GetVarName() + " with src " + Tag(Sources) + " was not handled");
}

// Runs when a write brought the value already held. If 5 is held and an external source writes 5
// to a comparing variable, ForceChange returns false and the 5 is still sent through ExtSendSet,
// with no log line and no save request.
void VarsOnAfterNotChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value, int Index)
{
    switch (VarsHelpers_GetSrcKind(Sources))
    {
    case VARS_SRC_EXTERN:
    case VARS_SRC_FAV:
    case VARS_SRC_TPP:
        VarsExtLogAndSend(Var, Sources, Value, Index, false);
        break;
    // Listed so that their silence is deliberate; the default branch then traces only kinds that
    // are not expected here.
    case VARS_SRC_INIT:
    case VARS_SRC_IGNORE:
    case VARS_SRC_MEM:
    case VARS_SRC_INTERNAL:
    case VARS_SRC_MTVW:
    case VARS_SRC_COM_INTERN:
    case VARS_SRC_FACTORY:
        break;
    default:
        Trace("VarsOnAfterNotChange", __LINE__,
              "VarsOnAfterNotChange on " + Var->GetVarName() + " with src " + Tag(Sources) + " was not handled by");
        break;
    }
}

} // namespace

bool VarsCallBackExtern_QuietInternalCopy(CLASS_VARS const *Var)
{
    // The rules of the internal source below: it may read and write, an equal
    // value is no change; neither AfterGet nor AfterNotChange acts.
    unsigned int const Rules = VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL;
    // All three bits are needed. Without the compare bit an equal write counts as a change, and
    // without an access bit the copy is refused and leaves an error line.
    return Var->HasHooks(&VAR_EXT_VarsFctDesc) && (Var->GetFlags() & Rules) == Rules;
}

bool VarsCallBackExtern_PositionsAwayFromDefault(CLASS_VARS *Var, QList<int> &Positions)
{
    if (!VarsCallBackExtern_QuietInternalCopy(Var) || !Var->HasCache() || !Var->HasOneDefaultValue())
        return false;
    // Positions is written only on the way to true; an empty list then means that every position
    // holds the default.
    Positions = Var->GetAllLinearIndexDifferentsFromDefault(QString());
    return true;
}

bool VarsCallBackExtern_StatusChangeUnheard(CLASS_VARS const *Var)
{
    // VarsOnBeforeSet lets the source write with VAR_FLAG_WRITE_COM_INTERN;
    // ForceChange compares with the value held with VAR_FLAG_COMPARE.
    // VarsOnAfterChange: the bank's save request, the trace line and the two
    // senders.
    unsigned int const Rules = VAR_FLAG_COMPARE | VAR_FLAG_WRITE_COM_INTERN;
    // IntSendSet is not asked, because VarsOnAfterChange does not use it for this source. The
    // answer holds only for the moment: a sender or watcher registered later makes it false, so it
    // should not be kept.
    return Var->HasHooks(&VAR_EXT_VarsFctDesc) && (Var->GetFlags() & Rules) == Rules && !VarsHelpers_IsMemorised(Var) &&
           !Var->NewValueWatched() && Registry_ExtSendSet().IsEmpty() && Registry_IntDbusMtvwSendSet().IsEmpty();
}

void VarsCallBackExtern_TraceUnheardChange(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value,
                                           int Index)
{
    // For a caller that stores the value without the hooks. The line still depends on the
    // variable's log settings.
    LogChange(Var, Sources, Value, Index);
}

// The entries are matched by position, so their order must follow the members of _VARS_INIT_DESC.
CLASS_VARS::_VARS_INIT_DESC const VAR_EXT_VarsFctDesc{VarsCallBack::ForceChange, VarsOnBeforeGet, VarsOnAfterGet,
                                                      VarsOnAfterGetAll,         VarsOnBeforeSet, VarsOnAfterChange,
                                                      VarsOnAfterNotChange};
