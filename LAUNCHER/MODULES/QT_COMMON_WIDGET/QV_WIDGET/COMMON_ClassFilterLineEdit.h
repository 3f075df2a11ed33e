#ifndef COMMON_CLASSFILTERLINEEDIT_H
#define COMMON_CLASSFILTERLINEEDIT_H

// A filter field: a line edit with a menu button choosing the case
// sensitivity and how the pattern is read.

#include <QActionGroup>
#include <QLineEdit>
#include <QRegExp>

class QAction;

class CLASS_FILTER_LINE_EDIT : public QLineEdit
{
    Q_OBJECT
public:
    explicit CLASS_FILTER_LINE_EDIT(QWidget *Parent = nullptr);
    ~CLASS_FILTER_LINE_EDIT() override;

    Qt::CaseSensitivity GetCaseSensitivity() const;
    void SetCaseSensivity(Qt::CaseSensitivity const &Sensitivity);
    QRegExp::PatternSyntax GetPattern() const;
    void SetPattern(QRegExp::PatternSyntax const &Syntax);

    QAction *CaseSensitivityAction() const { return CaseAction; }
    QActionGroup *PatternGroup() { return &Patterns; }

signals:
    void SIGNAL_FilterChanged();

private:
    QAction *CaseAction = nullptr;
    QActionGroup Patterns;
};

#endif
