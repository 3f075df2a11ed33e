#include "GUI_Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace
{
class NAMED_COMBO : public QAccessibleWidget
{
public:
    explicit NAMED_COMBO(QComboBox *Combo) : QAccessibleWidget(Combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text Kind) const override
    {
        QComboBox const *Combo = combo();
        if (Kind == QAccessible::Value)
            return Combo->currentText();
        if (Kind == QAccessible::Name && !Combo->accessibleName().isEmpty())
            return Combo->accessibleName();
        return QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(QString const &Action) override
    {
        if (Action == showMenuAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(Action);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *Named(QString const &Class, QObject *Object)
{
    if (Class != QLatin1String("QComboBox"))
        return nullptr;
    auto *Combo = qobject_cast<QComboBox *>(Object);
    // The others keep Qt's own reading.
    if (Combo == nullptr || Combo->isEditable() || Combo->accessibleName().isEmpty())
        return nullptr;
    return new NAMED_COMBO(Combo);
}
}

void GUI_InstallAccessibleNames()
{
    static bool const Installed = [] {
        QAccessible::installFactory(Named);
        return true;
    }();
    (void)Installed;
}
