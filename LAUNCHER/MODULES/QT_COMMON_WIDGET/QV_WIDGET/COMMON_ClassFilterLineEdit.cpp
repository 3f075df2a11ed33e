/*
 * Gathers text edits, the case toggle and the choice of a pattern into one signal without
 * arguments, so a receiver reads the text, GetCaseSensitivity and GetPattern back. The menu's
 * actions hold the state themselves: there is no separate copy to keep in step.
 */
#include "COMMON_ClassFilterLineEdit.h"

#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

CLASS_FILTER_LINE_EDIT::CLASS_FILTER_LINE_EDIT(QWidget *Parent) : QLineEdit(Parent), Patterns(this)
{
    // Queued, so receivers run from the event loop after the edit has finished; the two menu
    // connections are direct.
    connect(this, &QLineEdit::textChanged, this, &CLASS_FILTER_LINE_EDIT::SIGNAL_FilterChanged, Qt::QueuedConnection);
    auto *Menu = new QMenu(this);
    CaseAction = Menu->addAction("Case Sensitive");
    CaseAction->setCheckable(true);
    connect(CaseAction, &QAction::toggled, this, &CLASS_FILTER_LINE_EDIT::SIGNAL_FilterChanged);
    Menu->addSeparator();
    Patterns.setExclusive(true);
    struct
    {
        char const *Text;
        QRegExp::PatternSyntax Syntax;
        bool Checked;
    } const Entries[] = {{"Fixed String", QRegExp::FixedString, false},
                         {"Regular Expression", QRegExp::RegExp2, true},
                         {"Wildcard", QRegExp::Wildcard, false}};
    for (auto const &Entry : Entries)
    {
        QAction *Action = Menu->addAction(Entry.Text);
        // The syntax travels as the action's data, which GetPattern and SetPattern compare; the
        // text is for display only.
        Action->setData(int(Entry.Syntax));
        Action->setCheckable(true);
        Action->setChecked(Entry.Checked);
        Patterns.addAction(Action);
    }
    connect(&Patterns, &QActionGroup::triggered, this, &CLASS_FILTER_LINE_EDIT::SIGNAL_FilterChanged);

    auto *Button = new QToolButton;
    Button->setIcon(QIcon(":/ICON/loop.png"));
    Button->setCursor(Qt::ArrowCursor);
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setStyleSheet("* { border: none; }");
    Button->setMenu(Menu);
    Button->setPopupMode(QToolButton::InstantPopup);
    auto *Wrapper = new QWidgetAction(this);
    // The wrapper takes ownership of the button, which is why that was made without a parent.
    Wrapper->setDefaultWidget(Button);
    addAction(Wrapper, QLineEdit::LeadingPosition);
}

CLASS_FILTER_LINE_EDIT::~CLASS_FILTER_LINE_EDIT() = default;

Qt::CaseSensitivity CLASS_FILTER_LINE_EDIT::GetCaseSensitivity() const
{
    return CaseAction->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Emits SIGNAL_FilterChanged through toggled, though only when the state really changes.
void CLASS_FILTER_LINE_EDIT::SetCaseSensivity(Qt::CaseSensitivity const &Sensitivity)
{
    CaseAction->setChecked(Sensitivity == Qt::CaseSensitive);
}

QRegExp::PatternSyntax CLASS_FILTER_LINE_EDIT::GetPattern() const
{
    for (QAction const *Action : Patterns.actions())
        if (Action->isChecked())
            return QRegExp::PatternSyntax(Action->data().toInt());
    // No entry checked: read as a regular expression, the initial choice.
    return QRegExp::RegExp2;
}

// Emits nothing: the group's triggered signal reports activations, not setChecked.
// QRegExp::WildcardUnix, for example, matches no entry, so all three end unchecked and GetPattern
// answers RegExp2.
void CLASS_FILTER_LINE_EDIT::SetPattern(QRegExp::PatternSyntax const &Syntax)
{
    for (QAction *Action : Patterns.actions())
    {
        if (Action->data().toInt() == int(Syntax))
        {
            Action->setChecked(true);
            return;
        }
    }
    // No entry carries the value: none stays checked.
    Patterns.setExclusive(false);
    for (QAction *Action : Patterns.actions())
        Action->setChecked(false);
    Patterns.setExclusive(true);
}
