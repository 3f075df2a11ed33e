#include "GUI_ClassAboutWindow.h"

#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "LAUNCHER/LAUNCHER_Types.h"
#include "LAUNCHER/LAUNCHER_UserFolder.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPalette>
#include <QPixmap>
#include <QShortcut>
#include <QSpacerItem>
#include <QUrl>

namespace
{
char const LinkStyle[] = " text-decoration: underline; color: #54C8FF;";
// The launcher's dark background, its text light on it.
char const Background[] = "#323F48";
char const CaptionStyle[] = "color: #B3FFFFFF;";
char const LicenceResource[] = ":/LICENSE/Meridane_Simulator_Licence.txt";
char const LicenceFileName[] = "Meridane_Simulator_Licence.txt";

QString NoticeLine1()
{
    return QString("Copyright %1 Quorvane. All rights reserved.").arg(QDate::currentDate().year());
}
}

CLASS_ABOUT_WINDOW::CLASS_ABOUT_WINDOW(QWidget *Parent)
    : QWidget(Parent), mainLayout(this), sectionTitle1("Version information", this), versionCaption("Version ", this),
      versionValue(LAUNCHER_VERSION, this), buildCaption("Built on ", this),
      buildValue(QStringLiteral(__DATE__) + " " + QStringLiteral(__TIME__), this),
      sectionTitle2("Libraries information", this),
      qtLabel(QString("Based on <a href='https://www.qt.io/licensing/'><span style=\"%1\">Qt5 (%2) Library</span></a>")
                  .arg(LinkStyle, QT_VERSION_STR),
              this),
      noticeLabel1(NoticeLine1(), this), logo(this), noticeLabel2(this), licenceLink(this), closeButton("Close", this)
{
    SetupUserInterface();
}

CLASS_ABOUT_WINDOW::~CLASS_ABOUT_WINDOW() = default;

QString CLASS_ABOUT_WINDOW::LicencePath()
{
    return QDir(LAUNCHER_UserFolder()).filePath(LicenceFileName);
}

void CLASS_ABOUT_WINDOW::SetupUserInterface()
{
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
    setWindowTitle(QString("About ") + LAUNCHER_PRODUCT_NAME);
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, QColor(Background));
    setPalette(Colours);
    setAutoFillBackground(true);
    setLayout(&mainLayout);

    QPixmap const Picture(":/LOGO/logo-Meridane-Simulator.svg");
    if (!Picture.isNull())
        logo.setPixmap(Picture.scaled(180, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    column.addWidget(&logo);
    sectionTitle1.setStyleSheet("font-weight: bold; font-size: 15px;");
    column.addWidget(&sectionTitle1);
    versionCaption.setStyleSheet(CaptionStyle);
    buildCaption.setStyleSheet(CaptionStyle);
    versionGrid.addWidget(&versionCaption, 0, 0);
    versionGrid.addWidget(&versionValue, 0, 1);
    versionGrid.addWidget(&buildCaption, 1, 0);
    versionGrid.addWidget(&buildValue, 1, 1);
    column.addLayout(&versionGrid);
    column.addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    sectionTitle2.setStyleSheet("font-weight: bold; font-size: 15px;");
    column.addWidget(&sectionTitle2);
    qtLabel.setTextFormat(Qt::RichText);
    qtLabel.setOpenExternalLinks(true);
    libraryColumn.addWidget(&qtLabel);
    column.addLayout(&libraryColumn);
    column.addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    noticeColumn.addWidget(&noticeLabel1);
    noticeColumn.addWidget(&noticeLabel2);
    noticeColumn.addWidget(&licenceLink);
    licenceLink.setTextFormat(Qt::RichText);
    licenceLink.setOpenExternalLinks(true);
    noticeLabel2.setText(
        QString("%1 is a product of Quorvane, %2.").arg(LAUNCHER_PRODUCT_NAME).arg(QDate::currentDate().year()));
    column.addLayout(&noticeColumn);
    column.addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column.addWidget(&closeButton, 1, Qt::AlignRight);
    mainLayout.addLayout(&column);

    // Whatever lies at the path (a link included) is removed, never followed;
    // the copy is readable and writable by its owner only.
    QString const Path = LicencePath();
    QFile::remove(Path);
    if (!QFile::copy(LicenceResource, Path))
        QvTracesLevelError(QString("launcher_gui/GUI_ClassAboutWindow : Cannot write the licence copy : ") + Path);
    QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    licenceLink.setText(QString("<a href=\"file://%1\"><span style=\"%2\"> View License</span></a>")
                            .arg(Path.toHtmlEscaped(), LinkStyle));

    connect(&closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes it, as it closes every dialog of the launcher.
    auto *Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(Escape, &QShortcut::activated, this, &QWidget::close);
    // A link no program could open is said, with what to open by hand.
    for (QLabel *Label : {&qtLabel, &licenceLink})
    {
        Label->setOpenExternalLinks(false);
        connect(Label, &QLabel::linkActivated, this, [this](QString const &Link) {
            QUrl const Url(Link);
            QString const Target = Url.isLocalFile() ? "this file in a text viewer: " + Url.toLocalFile()
                                                     : "this address in a browser: " + Link;
            LAUNCHER_OpenOrSay(this, Url, "No program could open it. Open " + Target + " by hand.");
        });
    }
}
