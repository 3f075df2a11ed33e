#include "VARSMANAGER_ClassTalAbstract.h"

CLASS_TAL_ABSTRACT::CLASS_TAL_ABSTRACT(_TAL_INTERFACE_SETTINGS const &settings, QString const &interfaceTypeName,
                                       QObject *parent)
    : QObject(parent), InterfaceTypeName(interfaceTypeName), ConnectionName(settings.Name),
      SourceList(settings.SourceList), VarFilter(settings.VarFilter)
{
    // Once per process: a registration is the same every time.
    static bool const Registered = [] {
        qRegisterMetaType<CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS>("T_TAL_INTERFACE_SETTINGS");
        qRegisterMetaType<CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS>("T_TAL_VAR_CMD_ACCESS");
        return true;
    }();
    Q_UNUSED(Registered);
}

CLASS_TAL_ABSTRACT::~CLASS_TAL_ABSTRACT() = default;

#include "moc_VARSMANAGER_ClassTalAbstract.cpp"
