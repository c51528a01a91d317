#include "mainwindow/TarnwickWindow.h"

#include "app/App.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "controls/HoverChangingButton.h"
#include "mainwindow/HTMLViewerContainer.h"
#include "menus/MainMenuBar.h"
#include "store/Module_Database.h"
#include "themes/Module_Themes.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QVBoxLayout>

TarnwickWindow::TarnwickWindow()
{
    setObjectName(QStringLiteral("TarnwickWindow"));
    if (App* app = App::Instance())
        app->MainWindow = this;
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(Module_Global::App_().Name);
    setMenuBar(TheMainMenuBar());
    setMinimumSize(1000, 600);

    auto& prefs = Module_Preferences::Store();
    resize(static_cast<int>(prefs.Integer(QStringLiteral("MainWindowWidth"))),
           static_cast<int>(prefs.Integer(QStringLiteral("MainWindowHeight"))));
    Module_Navigation::RestoreSelections();
    Module_Themes::SetTheme(prefs.Text(QStringLiteral("selectedTheme")));

    mLayoutPanel = new QStackedWidget(this);
    setCentralWidget(mLayoutPanel);
    mPage = new QLabel(mLayoutPanel);
    mPage->setAlignment(Qt::AlignCenter);
    mLayoutPanel->addWidget(mPage);
    GoToPage(Module_Navigation::PageEnum::Dashboard, true);
}

TarnwickWindow::~TarnwickWindow()
{
    // The shared menu bar carries the application's command bindings and outlives the window.
    if (QMenuBar* bar = menuBar(); bar == TheMainMenuBar())
        bar->setParent(nullptr);
}

void TarnwickWindow::GoToPage(Module_Navigation::PageEnum page, bool, const QVariantMap&)
{
    Module_Navigation::SecondPreviousPage = Module_Navigation::PreviousPage;
    Module_Navigation::PreviousPage = Module_Navigation::SelectedPage;
    Module_Navigation::SelectedPage = page;
    Module_Navigation::mSelectedPrimaryLayout = mPage;
    mPage->setText(page == Module_Navigation::PageEnum::Dashboard ? QStringLiteral("Dashboard")
                                                                  : QStringLiteral("Page %1").arg(static_cast<int>(page)));
}

void TarnwickWindow::ExportLayoutToText() {}

void TarnwickWindow::Populate(Module_Navigation::PageEnum, bool, const QVariantMap&) {}

void TarnwickWindow::OpenGlobalSearch(const QString& term, bool goToLayout)
{
    Module_Global::mGlobalSearchTerm = Module_Global::HTMLify(term);
    if (goToLayout)
        GoToPage(Module_Navigation::PageEnum::GlobalSearch, true);
}

void TarnwickWindow::closeEvent(QCloseEvent* event)
{
    // The backup never cancels the close.
    if (Module_Database::AutomatedBackupOn())
        Module_Database::BackupUserData(false);
    Module_Navigation::StoreSelections();
    event->accept();
}

TempHeaderContainer::TempHeaderContainer(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(45);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mReturnButton = new HoverChangingButton(this);
    mReturnButton->CaptionBold = true;
    layout->addWidget(mReturnButton);
}

void TarnwickWindow::InitializeTempLayout(int returnPageIndex)
{
    auto* panel = new QWidget(mLayoutPanel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (mTempHeaderBar)
        mTempHeaderBar->deleteLater();
    mTempHeaderBar = new TempHeaderContainer(panel);
    mTempHeaderBar->ReturnPageIndex = returnPageIndex;
    layout->addWidget(mTempHeaderBar);
    if (mTempHTMLViewer)
        mTempHTMLViewer->deleteLater();
    mTempHTMLViewer = new HTMLViewerContainer(panel);
    layout->addWidget(mTempHTMLViewer, 1);
    mLayoutPanel->setCurrentIndex(mLayoutPanel->addWidget(panel));
}

void TarnwickWindow::InitializeTempLayoutUSModelAnswer(int returnPageIndex)
{
    InitializeTempLayout(returnPageIndex);
}

void TarnwickWindow::OpenUserSubmittedSAQAnswer(const QString&) {}

void TarnwickWindow::OpenRelatedConcepts(const QString&) {}
