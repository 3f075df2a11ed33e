#ifndef GUI_CLASSLAUNCHERWINDOW_H
#define GUI_CLASSLAUNCHERWINDOW_H

// lanvik's top-level window: header with the logos and the File and Help
// menus, the main window in a scroll area, the back end, the About box and
// the update check.

#include "GUI_ClassAboutWindow.h"
#include "GUI_ClassAbstractGui.h"

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

class CLASS_ABSTRACT_UPDATER;
class CLASS_MAIN_BACKEND;
class CLASS_MAIN_WINDOW;
class QScrollArea;

class CLASS_LAUNCHER_WINDOW : public QMainWindow, public CLASS_ABSTRACT_GUI
{
    Q_OBJECT
public:
    explicit CLASS_LAUNCHER_WINDOW(QWidget *Parent);

    virtual void SetUpInterface() override;
    void SetStyleSheet();
    void SLOT_VersionCheckingFinished(Bool isSuccessfull, Bool moreRecentFound);

    // The style sheet with every colour name replaced; empty when unreadable.
    static QString StyleSheetText();
    // The newer-release text of a release, its fields escaped.
    // The question of a close with the given sessions unsaved.
    static QString CloseQuestion(QStringList const &Unsaved);
    static QString ReleaseText(QString const &ProductName, QString const &Version, QString const &Url);

    CLASS_MAIN_BACKEND *BackEnd() const { return backEnd; }
    CLASS_MAIN_WINDOW *MainWindow() const { return mainWindow; }
    CLASS_ABSTRACT_UPDATER *Updater() const { return updater; }
    CLASS_ABOUT_WINDOW *AboutBox() { return &aboutBox; }
    QWidget *Header() const { return header; }
    QMenu *FileMenu() { return &fileMenu; }
    QMenu *HelpMenu() { return &helpMenu; }
    QAction *ExitAction() { return &exitAction; }
    QAction *AboutAction() { return &aboutAction; }
    QAction *ExportAction() { return &exportAction; }
    QAction *ImportAction() { return &importAction; }
    QAction *UpdateAction() { return &updateAction; }

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    // Tab follows the main window's chain.
    bool focusNextPrevChild(bool Next) override;

private:
    QMenu fileMenu;
    QMenu helpMenu;
    QAction exitAction;
    QAction aboutAction;
    QAction exportAction;
    QAction importAction;
    QAction updateAction;
    CLASS_ABOUT_WINDOW aboutBox;
    CLASS_MAIN_BACKEND *backEnd = nullptr;
    CLASS_ABSTRACT_UPDATER *updater = nullptr;
    bool automaticCheck = false;
    // A close came during a Stop; the window's own close is under way.
    bool closeAfterStop = false;
    bool closing = false;
    QWidget *header = nullptr;
    CLASS_MAIN_WINDOW *mainWindow = nullptr;
};

#endif
