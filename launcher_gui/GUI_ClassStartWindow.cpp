#include "GUI_ClassStartWindow.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QPushButton>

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
}

void CLASS_START_WINDOW::EnableSaveButton(bool Enable)
{
    Save->setEnabled(Enable);
}

void CLASS_START_WINDOW::EnableDiscardButton(bool Enable)
{
    Discard->setEnabled(Enable);
}

void CLASS_START_WINDOW::EnableStartButton(bool Enable)
{
    Start->setEnabled(Enable);
}

void CLASS_START_WINDOW::EnableLinkButton(bool Enable)
{
    Link->setEnabled(Enable);
}

void CLASS_START_WINDOW::ChangeStartButtonName(QString const &Text)
{
    Start->setText(Text);
}

void CLASS_START_WINDOW::ChangeSaveButtonText(QString const &Text)
{
    Save->setText(Text);
}
