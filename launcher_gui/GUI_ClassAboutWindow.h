#ifndef GUI_CLASSABOUTWINDOW_H
#define GUI_CLASSABOUTWINDOW_H

// The About box: logo, version and build time, the Qt version, the notices
// and a link to the licence document.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

class CLASS_ABOUT_WINDOW : public QWidget
{
    Q_OBJECT
public:
    explicit CLASS_ABOUT_WINDOW(QWidget *Parent);
    ~CLASS_ABOUT_WINDOW() override;

    void SetupUserInterface();
    // Where the licence document is copied.
    static QString LicencePath();

    QLabel *VersionValue() { return &versionValue; }
    QLabel *BuildValue() { return &buildValue; }
    QLabel *VersionCaption() { return &versionCaption; }
    QLabel *BuildCaption() { return &buildCaption; }
    QLabel *QtLabel() { return &qtLabel; }
    QLabel *Logo() { return &logo; }
    QLabel *LicenceLink() { return &licenceLink; }
    QPushButton *CloseButton() { return &closeButton; }

private:
    QHBoxLayout mainLayout;
    QVBoxLayout column;
    QGridLayout versionGrid;
    QVBoxLayout libraryColumn;
    QVBoxLayout noticeColumn;
    QLabel sectionTitle1;
    QLabel versionCaption;
    QLabel versionValue;
    QLabel buildCaption;
    QLabel buildValue;
    QLabel sectionTitle2;
    QLabel qtLabel;
    QLabel noticeLabel1;
    QLabel logo;
    QLabel noticeLabel2;
    QLabel licenceLink;
    QPushButton closeButton;
};

#endif
