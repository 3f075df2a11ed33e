#ifndef GUI_CLASSABSTRACTGUI_H
#define GUI_CLASSABSTRACTGUI_H

// Small base of the launcher's windows.

#include <QJsonObject>

class CLASS_ABSTRACT_GUI
{
public:
    virtual ~CLASS_ABSTRACT_GUI() = default;
    virtual QJsonObject ToJson() { return QJsonObject(); }
    virtual void FromJson(QJsonObject const &) {}
    virtual void SetUpInterface() = 0;
};

#endif
