#include "GUI_ClassStartWindow.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

CLASS_START_WINDOW::CLASS_START_WINDOW(QWidget *Parent)
    : QWidget(Parent), Save(new QPushButton("Save", this)), Discard(new QPushButton("Discard", this)),
      Start(new QPushButton("Start Session", this)), Link(new QPushButton("Open Web Tavi", this))
{
    auto *Grid = new QGridLayout(this);
    Grid->addWidget(Save, 1, 0);
    Grid->addWidget(Discard, 1, 1);
    Grid->addWidget(Start, 1, 2);
    Grid->addWidget(Link, 1, 3);
    connect(Save, &QPushButton::clicked, this, &CLASS_START_WINDOW::SIGNAL_RequestToSaveSession, Qt::QueuedConnection);
    connect(Discard, &QPushButton::clicked, this, &CLASS_START_WINDOW::SIGNAL_RequestToDiscardSession,
            Qt::QueuedConnection);
    connect(Start, &QPushButton::clicked, this, &CLASS_START_WINDOW::SIGNAL_RequestStartOrStopSession,
            Qt::QueuedConnection);
    connect(Link, &QPushButton::clicked, this, &CLASS_START_WINDOW::SIGNAL_OpenWebTavi, Qt::QueuedConnection);
    for (QPushButton *Button : {Save, Discard, Start, Link})
        Button->setEnabled(false);
    // Ctrl+S anywhere in the window, as in any editor (while there is
    // something to save).
    Save->setShortcut(QKeySequence::Save);
    Save->setToolTip(QString("Save (%1)").arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    // F5 starts or stops the session wherever the focus is in the window.
    auto *Run = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(Run, &QShortcut::activated, this, [this]() {
        if (Start->isEnabled() && Start->isVisible())
            Start->click();
    });
    Start->setToolTip("Start or stop the session (F5)");
}

void CLASS_START_WINDOW::SetEnabled(QPushButton *Button, bool Enable)
{
    if (!Enable && Button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    Button->setEnabled(Enable);
    if (!hasFocus())
        return;
    for (QPushButton *Next : {Start, Save, Discard, Link})
        if (Next->isEnabled())
        {
            Next->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void CLASS_START_WINDOW::EnableSaveButton(bool Enable)
{
    SetEnabled(Save, Enable);
}

void CLASS_START_WINDOW::EnableDiscardButton(bool Enable)
{
    SetEnabled(Discard, Enable);
}

void CLASS_START_WINDOW::EnableStartButton(bool Enable)
{
    SetEnabled(Start, Enable);
}

void CLASS_START_WINDOW::EnableLinkButton(bool Enable)
{
    SetEnabled(Link, Enable);
}

void CLASS_START_WINDOW::ChangeStartButtonName(QString const &Text)
{
    Start->setText(Text);
}

void CLASS_START_WINDOW::ChangeSaveButtonText(QString const &Text)
{
    Save->setText(Text);
}
