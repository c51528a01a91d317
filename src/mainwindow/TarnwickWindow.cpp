#include "mainwindow/TarnwickWindow.h"

#include "app/EditionSettings.h"
#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "controls/HoverChangingButton.h"
#include "controls/ProgramPopupMenu.h"
#include "dashboard/ui/BarChartHTMLViewer.h"
#include "dashboard/ui/cc_Dashboard.h"
#include "games/cc_Games.h"
#include "games/cc_Matrix.h"
#include "html/Module_Web.h"
#include "lookups/LoadResourcesThread.h"
#include "bridge/HTMLViewerContainer.h"
#include "navigation/ListLayoutInterface.h"
#include "mainwindow/USModelAnswerContainer.h"
#include "menus/MainMenuBar.h"
#include "organisers/cc_MyResources.h"
#include "organisers/cc_TutorsCorner.h"
#include "pages/saq/cc_SAQsByPassRate.h"
#include "pages/saq/cc_ShortAnswerQuestions.h"
#include "pages/saq/cc_Vivas.h"
#include "pages/studynotes/cc_StudyNotes.h"
#include "pages/topics/cc_LearningObjectives.h"
#include "pages/topics/cc_MultipleChoiceQuestions.h"
#include "papers/cc_ExamPaper.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "papers/PaperStatisticsWindow.h"
#include "papers/cc_PaperAnalysis.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/NativeWindows.h"
#include "platform/Sqlite.h"
#include "practice/Module_Test.h"
#include "practice/run/cc_Test.h"
#include "pages/topics/ListPageFrame.h"
#include "pages/topics/Module_ListBodies.h"
#include "controls/SegmentedButton.h"
#include "practice/run/cc_TestStatistics.h"
#include "controls/SearchAndExportContainerControl.h"
#include "search/Module_GlobalSearch.h"
#include "search/ui/Module_PageExport.h"
#include "search/ui/cc_GlobalSearch.h"
#include "selfupdate/Tide.h"
#include "selfupdate/UpdateChecker.h"
#include "settings/cc_AccountSettings.h"
#include "store/Module_Database.h"
#include "studyplan/ui/cc_StudyPlan.h"
#include "sync/Module_Synchronisation.h"
#include "themes/Module_Themes.h"
#include "updates/ContentUpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using Module_Navigation::PageEnum;


namespace {

constexpr int SpareViewerDelayMs = 150;
constexpr int ServicesAfterBarsMs = 100;
constexpr int ServicesAtLatestMs = 1000;
// Counted from the idle time after a switch, when the viewers of the page left are let go of.
constexpr int FreedMemoryDelayMs = 500;
// The bank's connection keeps up to 20000 pages of what the pages read; a bank ten times the
// shipped one fills tens of megabytes of them on the first visits. Once a switch has settled
// and the caches hold twice this, they keep about this much of what was read last (at most
// once every few switches, since each trim makes the next switch fetch memory anew).
constexpr qint64 KeptCacheBytes = qint64(4) << 20;

bool CachesOverKept()
{
    return Module_Database::MainDatabase && Module_Database::MainDatabase->CacheBytes() > 2 * KeptCacheBytes;
}

TarnwickWindow::PageMaker& PageMakerForTests()
{
    static TarnwickWindow::PageMaker maker;
    return maker;
}

// A panel of the page panel: what is embedded on it fills it.
QWidget* NewPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// Takes a widget off the screen now and deletes it once the event in progress has ended.
// Deleting a child widget makes its parent draw its place again, hidden or not: it waits in
// `holder`, which is hidden, so the page that takes its place is drawn once, not a second time
// when it goes.
void DiscardLater(QWidget* widget, QWidget* holder)
{
    if (!widget)
        return;
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->hide();
    widget->setParent(holder);
    widget->deleteLater();
}

// The page on show at a level as its own class; fails when another page is there.
template <typename Page>
Page& LayoutAs(const QPointer<QWidget>& layout, const char* what)
{
    return *RequireObject(qobject_cast<Page*>(layout.data()), what);
}

int Area(const QWidget* widget) { return widget->width() * widget->height(); }

void ReplaceFirst(QString& text, const QString& placeholder, const QString& replacement)
{
    if (const qsizetype at = text.indexOf(placeholder); at >= 0)
        text.replace(at, placeholder.size(), replacement);
}

} // namespace

TarnwickWindow::TarnwickWindow()
{
    setObjectName(QStringLiteral("TarnwickWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMenuBar(TheMainMenuBar());
    for (QAction* menu : TheMainMenuBar()->actions())
        if (menu->menu())
            connect(menu->menu(), &QMenu::aboutToShow, this, [this] { RunGuardedCall([this] { Event_MenuBarSelected(); }); });
    setMinimumSize(1110, 660);
    setMaximumSize(32000, 32000);
    QPalette body = palette();
    body.setColor(QPalette::Window, QColor(0xFE, 0xFF, 0xFE));
    setPalette(body);
    setAutoFillBackground(true);

    // Web views draw through a Qt Quick widget. A window that holds one before it is first
    // shown is made ready for them and keeps its platform window when the first web view joins
    // it; one made anew then showed black until it had drawn again.
    auto* textureReady = new QQuickWidget(this);
    textureReady->setObjectName(QStringLiteral("TextureReadyAnchor"));
    textureReady->hide();
    mDiscarded = new QWidget(this);
    mDiscarded->setObjectName(QStringLiteral("DiscardedWidgets"));
    mDiscarded->hide();

    mLayoutPanel = new QStackedWidget(this);
    mLayoutPanel->setObjectName(QStringLiteral("LayoutPanel"));
    for (int panel = 0; panel < 3; ++panel)
        mLayoutPanel->addWidget(NewPanel());
    mLayoutPanel->setCurrentIndex(Module_Navigation::ccPrimaryLayoutIndex);
    setCentralWidget(mLayoutPanel);
    connect(mLayoutPanel, &QStackedWidget::currentChanged, this, &TarnwickWindow::LayoutPanel_PanelChanged);

    // The next page's viewer is made while the user reads this one: late enough that the page
    // just shown has drawn, and only once a burst of switches has ended.
    mSpareTimer = new QTimer(this);
    mSpareTimer->setObjectName(QStringLiteral("SpareViewerTimer"));
    mSpareTimer->setSingleShot(true);
    mSpareTimer->setInterval(SpareViewerDelayMs);
    connect(mSpareTimer, &QTimer::timeout, this, [this] { RunGuardedCall([this] { PrepareSpareViewer(); }); });
    // A viewer let go of frees tens of megabytes (with the engine's side of that view and the
    // page it was on), which the allocator would otherwise keep for good. Only then, or when the
    // database caches have grown past what they keep: a switch that keeps its viewer frees what
    // the next switch takes again, and giving that back would make every such switch fetch it
    // anew.
    mFreedMemoryTimer = new QTimer(this);
    mFreedMemoryTimer->setObjectName(QStringLiteral("FreedMemoryTimer"));
    mFreedMemoryTimer->setSingleShot(true);
    mFreedMemoryTimer->setInterval(FreedMemoryDelayMs);
    connect(mFreedMemoryTimer, &QTimer::timeout, this, [] {
        RunGuardedCall([] {
            if (Module_Database::MainDatabase)
                Module_Database::MainDatabase->TrimCaches(KeptCacheBytes);
        });
        Memory::ReturnFreedToSystem();
    });

    Event_Opening();
}

TarnwickWindow::~TarnwickWindow()
{
    SpareViewer::DiscardAll();
    SpareViewer::DeleteRetired();
    // The shared menu bar carries the application's command bindings and outlives the window;
    // without a page shown no item is held back.
    if (QMenuBar* bar = menuBar(); bar == TheMainMenuBar()) {
        bar->setParent(nullptr);
        for (const char* name : {"ExportLayoutItem", "UpdateItem", "ResyncUserDataItem", "RestoreUserDataItem"})
            if (QAction* item = TheMainMenuBar()->Entry(QString::fromLatin1(name)))
                item->setEnabled(true);
    }
}

void TarnwickWindow::SetPageMakerForTests(PageMaker maker) { PageMakerForTests() = std::move(maker); }

TempHeaderContainer* TarnwickWindow::TempHeaderBar() const { return mTempHeaderBar; }
HTMLViewerContainer* TarnwickWindow::TempHTMLViewerContainer() const { return mTempHTMLViewer; }

// ---- Opening and closing ----

void TarnwickWindow::Event_Opening()
{
    PageNavigation::SetMainWindow(this);
    auto& prefs = Module_Preferences::Store();
    resize(static_cast<int>(std::max<qint64>(prefs.Integer(QStringLiteral("MainWindowWidth")), minimumWidth())),
           static_cast<int>(std::max<qint64>(prefs.Integer(QStringLiteral("MainWindowHeight")), minimumHeight())));
    KeepTopOnScreen();
    Module_Navigation::RestoreSelections();
    Module_Themes::SetTheme(prefs.Text(QStringLiteral("selectedTheme")));
    GoToPage(PageEnum::Dashboard, true);
    setWindowTitle(Module_Global::App_().Name);
}

void TarnwickWindow::StartOpeningServices()
{
    mServicesDue = false;
    mChecker = std::make_unique<Tide::UpdateChecker>(Module_Utilities::AppDataFolder(), QStringLiteral("Tide_Preferences"));
    if (const QImage* picture = UpdateWindowPicture())
        mChecker->DefaultImage = *picture;
    mChecker->DefaultUseTransparency = true;
    connect(mChecker.get(), &Tide::UpdateChecker::ExecuteAsyncComplete, this, &TarnwickWindow::Checker_ExecuteAsyncComplete);
    // The daily check's request window waits in a turn of its own, never inside the page
    // switch or command that started the services; the lookups need not wait for it, and an
    // update that changes what they read starts them again.
    QTimer::singleShot(0, this, [] {
        RunGuardedCall([] {
            if (Module_Database::MainDatabaseIsOpen())
                Module_Database::CheckForUpdates();
        });
    });
    Module_ErrorHandling::LogDebugError(QStringLiteral("TarnwickWindow.Opening: RefreshLoadResourcesThread called"));
    RefreshLoadResourcesThread();
}

void TarnwickWindow::StartOpeningServicesAfterFirstPage()
{
    // The services take some 15 ms of this thread, most of it the lookups' copy of the bank,
    // and the engine, starting the dashboard chart's render process and loading its page, waits
    // for this thread: they come once the bars are there. Other pages read the lookups and
    // commands may need the checker, so a switch or a command before then starts them first.
    mServicesDue = true;
    const auto start = [this] { RunGuardedCall([this] { StartDueOpeningServices(); }); };
    // At the latest after a while, whatever the chart does.
    if (!mServicesTimer) {
        mServicesTimer = new QTimer(this);
        mServicesTimer->setObjectName(QStringLiteral("OpeningServicesTimer"));
        mServicesTimer->setSingleShot(true);
        connect(mServicesTimer, &QTimer::timeout, this, start);
    }
    mServicesTimer->start(ServicesAtLatestMs);
    auto* dashboard = qobject_cast<cc_Dashboard*>(Module_Navigation::mSelectedPrimaryLayout.data());
    if (BarChartHTMLViewer* chart = dashboard ? dashboard->TimeToExamChartHTMLViewer() : nullptr; chart && !chart->BarsSent())
        // The bars' first frame is drawn on this thread too.
        connect(chart, &BarChartHTMLViewer::BarsShown, this, [this, start] { QTimer::singleShot(ServicesAfterBarsMs, this, start); },
                Qt::SingleShotConnection);
    else
        QTimer::singleShot(0, this, start);
}

void TarnwickWindow::StartDueOpeningServices()
{
    if (mServicesDue)
        StartOpeningServices();
}

void TarnwickWindow::KeepTopOnScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const int usableTop = screens.first()->availableGeometry().top();
    if (geometry().top() < usableTop) {
        QRect bounds = geometry();
        bounds.moveTop(usableTop + 5);
        setGeometry(bounds);
    }
}

bool TarnwickWindow::Event_CancelClosing(bool)
{
    // A failed backup shows its own message; the window closes all the same.
    if (Module_Database::AutomatedBackupOn())
        Module_Database::BackupUserData(false);
    return false;
}

void TarnwickWindow::Event_Closing()
{
    mSpareTimer->stop();
    mFreedMemoryTimer->stop();
    SpareViewer::DiscardAll();
    SpareViewer::DeleteRetired();
    Module_Navigation::StoreSelections();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* window = windows.at(i);
        if (window && window != this && window->isWindow() && window->isVisible())
            window->close();
    }
}

bool TarnwickWindow::event(QEvent* event)
{
    // Until its first paint, the native window shows the theme's body colour instead of black;
    // the first paint waits for the opening's work in the event loop.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::PaletteChange)
        Platform::TheNativeWindows().SetBackground(*this, palette().color(QPalette::Window));
    return QMainWindow::event(event);
}

bool TarnwickWindow::EndRunningTest(bool ask)
{
    auto* test = qobject_cast<cc_Test*>(Module_Navigation::mSelectedPrimaryLayout.data());
    if (!test)
        return true;
    if (!ask || mAskingToEndTest)
        return test->EndBeforeLeaving(ask);
    // The close box pressed while the question is up waits for its answer. A close asked for
    // inside a close that is under way would pass the window's own closeEvent unasked and
    // take the window away, so it is stopped at the window system's window.
    const QScopedValueRollback asking(mAskingToEndTest, true);
    const QPointer<QWindow> handle = windowHandle();
    if (handle)
        handle->installEventFilter(this);
    const bool ended = test->EndBeforeLeaving(true);
    if (handle)
        handle->removeEventFilter(this);
    return ended;
}

bool TarnwickWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (mAskingToEndTest && event->type() == QEvent::Close && watched == windowHandle()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TarnwickWindow::closeEvent(QCloseEvent* event)
{
    if (mAskingToEndTest || !EndRunningTest(true) || Event_CancelClosing(QCoreApplication::closingDown())) {
        event->ignore();
        return;
    }
    Event_Closing();
    event->accept();
}

// ---- Menu state ----

namespace {

// Ticks the item of the submenu whose caption is the text (any case), unticks the others.
void TickMatching(QMenu* submenu, const QString& text)
{
    if (!submenu)
        return;
    for (QAction* item : submenu->actions()) {
        if (item->isSeparator() || item->menu())
            continue;
        item->setCheckable(true);
        item->setChecked(item->text().compare(text, Qt::CaseInsensitive) == 0);
    }
}

void Tick(QAction* item, bool ticked)
{
    if (!item)
        return;
    item->setCheckable(true);
    item->setChecked(ticked);
}

void Enable(QAction* item, bool enabled)
{
    if (item)
        item->setEnabled(enabled);
}

} // namespace

void TarnwickWindow::Event_MenuBarSelected()
{
    // A command may need the update checker or the lookups.
    StartDueOpeningServices();
    MainMenuBar* bar = TheMainMenuBar();
    const auto entry = [bar](const char* name) { return bar->Entry(QString::fromLatin1(name)); };
    const PageEnum page = Module_Navigation::SelectedPage;

    const auto theme = Module_Themes::ThemeDictByValue.find(static_cast<int>(Module_Themes::SelectedTheme));
    TickMatching(bar->Submenu(QStringLiteral("ThemeSubmenu")),
                 theme != Module_Themes::ThemeDictByValue.end() && theme->second ? theme->second->Name : QString());

    const bool external = Module_Global::OpenPDFsExternal();
    Tick(entry("OpenPDFsExternallyItem"), external);
    Tick(entry("OpenPDFsInternallyItem"), !external);

    static const PageEnum exportable[] = {PageEnum::LearningObjectives, PageEnum::SAQs, PageEnum::MCQs, PageEnum::Vivas,
                                          PageEnum::SAQsByPassRate, PageEnum::GlobalSearch, PageEnum::ExamPaper};
    Enable(entry("ExportLayoutItem"), std::find(std::begin(exportable), std::end(exportable), page) != std::end(exportable));

    // Maintenance would pull the data from under a running test.
    const bool testing = page == PageEnum::Test;
    for (const char* name : {"UpdateItem", "ResyncUserDataItem", "RestoreUserDataItem"})
        Enable(entry(name), !testing);

    const bool backupOn = Module_Database::AutomatedBackupOn();
    Tick(entry("AutomatedBackupOnItem"), backupOn);
    Tick(entry("AutomatedBackupOffItem"), !backupOn);

    TickMatching(bar->Submenu(QStringLiteral("FontSizeSubmenu")),
                 Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")));
}

void TarnwickWindow::LayoutPanel_PanelChanged(int) { mLayoutPanel->update(); }

// ---- Page switching ----

void TarnwickWindow::GoToPage(PageEnum page, bool closeCurrent, const QVariantMap& parameters)
{
    using namespace Module_Navigation;
    StartDueOpeningServices();
    // Numbers without a page of their own (11, 17 and beyond) switch to nothing.
    if (page == PageEnum::MCQsByPaper || page == PageEnum::AuxiliaryOnly || TypeOfLayout(page) == CCLayouts::NoLayout)
        return;
    // A switch that closes or replaces the test page leaves its test: ended and stored, or not
    // made at all when the user goes on with the test.
    const bool leavesTest =
        (closeCurrent || TypeOfLayout(page) == CCLayouts::Primary) && qobject_cast<cc_Test*>(mSelectedPrimaryLayout.data());
    if (leavesTest && !EndRunningTest(true))
        return;
    // Those left by an earlier switch go before this switch retires more.
    DeleteRetiredViewers();
    if (mFreedMemoryTimer->isActive()) {
        mFreedMemoryTimer->stop();
        mFreedMemoryDue = true;
    }
    SecondPreviousPage = PreviousPage;
    PreviousPage = SelectedPage;
    SelectedPage = page;
    if (leavesTest)
        Module_Test::TestReset();
    if (closeCurrent) {
        CloseLayout(mSelectedPrimaryLayout);
        CloseLayout(mSelectedAuxiliaryLayout);
    }
    // Temporary pages belong to the page they were opened over.
    RemoveTempPanels();
    // A list page is shown once its list is on its way to its viewer: the engine lays the list
    // out while the page's widgets are shown and drawn, not after.
    const bool fillFirst = IsAListLayout(page);
    switch (TypeOfLayout(page)) {
    case CCLayouts::Primary: InitializeCCPrimaryLayout(page, !fillFirst); break;
    case CCLayouts::Auxiliary: InitializeCCAuxiliaryLayout(page, !fillFirst); break;
    case CCLayouts::Tertiary: InitializeCCTertiaryLayout(page, !fillFirst); break;
    case CCLayouts::NoLayout: break;
    }
    try {
        Populate(page, true, parameters);
    } catch (...) {
        ShowPage(std::exchange(mPageToShow, nullptr));
        throw;
    }
    ShowPage(std::exchange(mPageToShow, nullptr));
    // The next page most often takes the spare only after a while here.
    if (ShownViewers() == ViewerSizes::Small)
        SpareViewer::KeepSpareInSight();
    mSpareTimer->start();
    Event_MenuBarSelected();
}

TarnwickWindow::ViewerSizes TarnwickWindow::ShownViewers() const
{
    ViewerSizes sizes = ViewerSizes::None;
    if (QWidget* shown = mLayoutPanel->currentWidget())
        for (AutoFocusHTMLViewer* viewer : shown->findChildren<AutoFocusHTMLViewer*>()) {
            if (viewer->Retired())
                continue;
            if (2 * qint64(Area(viewer)) >= qint64(Area(mLayoutPanel)))
                return ViewerSizes::Large;
            sizes = ViewerSizes::Small;
        }
    return sizes;
}

void TarnwickWindow::PrepareSpareViewer()
{
    // Its load would compete with the page's own, and its start with the page's first frames:
    // the delay counts again from the end of the page's load.
    if (QWidget* shown = mLayoutPanel->currentWidget())
        for (AutoFocusHTMLViewer* viewer : shown->findChildren<AutoFocusHTMLViewer*>())
            if (viewer->Loading()) {
                connect(viewer, &AutoFocusHTMLViewer::DocumentFinished, mSpareTimer, qOverload<>(&QTimer::start), Qt::SingleShotConnection);
                return;
            }
    // A page with a viewer of about the panel's size hands it on at the next switch: no
    // second view is needed. Where the viewers are small (the dashboard's chart), the next
    // page, most often a list, would wait for one to grow and load its document: the list
    // left waits as the spare, and the next list fills it in place; without one, or where the
    // page left would have the list load whole, the spare is made at full size on an empty
    // list page, which a list page fills in place too.
    const ViewerSizes sizes = ShownViewers();
    if (AutoFocusHTMLViewer* spare = SpareViewer::Current();
        sizes == ViewerSizes::Small && spare && SpareViewer::Ready() && !Module_ListBodies::TakesListInPlace(*spare))
        SpareViewer::Release();
    DeleteRetiredViewers();
    if (std::exchange(mFreedMemoryDue, false) || CachesOverKept())
        mFreedMemoryTimer->start();
    if (sizes == ViewerSizes::Large)
        return;
    // The spare has the size a list page gives its viewer: the list it takes is laid out at its
    // size as it comes.
    if (sizes == ViewerSizes::Small) {
        SpareViewer::Prepare(this, [](AutoFocusHTMLViewer& spare) { Module_ListBodies::LoadEmptyListPage(spare); },
                             ListPageFrame::ViewerPlace(mLayoutPanel->size()).size());
    } else {
        SpareViewer::Prepare(this);
    }
}

void TarnwickWindow::DeleteRetiredViewers()
{
    if (!SpareViewer::Retired().isEmpty())
        mFreedMemoryDue = true;
    SpareViewer::DeleteRetired();
}

void TarnwickWindow::InitializeCCPrimaryLayout(PageEnum page, bool show)
{
    InitializeLayout(page, Module_Navigation::ccPrimaryLayoutIndex, Module_Navigation::mSelectedPrimaryLayout, show);
}

void TarnwickWindow::InitializeCCAuxiliaryLayout(PageEnum page, bool show)
{
    InitializeLayout(page, Module_Navigation::ccAuxiliaryLayoutIndex, Module_Navigation::mSelectedAuxiliaryLayout, show);
}

void TarnwickWindow::InitializeCCTertiaryLayout(PageEnum page, bool show)
{
    InitializeLayout(page, Module_Navigation::ccTertiaryLayoutIndex, Module_Navigation::mSelectedTertiaryLayout, show);
}

void TarnwickWindow::InitializeLayout(PageEnum page, int panelIndex, QPointer<QWidget>& property, bool show)
{
    mLayoutPanel->setCurrentIndex(panelIndex);
    CloseLayout(property);
    // The page is made inside the window: the viewer it takes over from the page left then
    // never passes through a window of its own, which would make its drawing surface anew.
    QWidget* panel = mLayoutPanel->widget(panelIndex);
    QWidget* container = CreatePage(page, panel);
    if (!container)
        return;
    property = container;
    if (container->parentWidget() != panel)
        container->setParent(panel);
    // At its place's size before it is shown or filled.
    container->resize(panel->size());
    panel->layout()->addWidget(container);
    if (show)
        ShowPage(container);
    else
        mPageToShow = container;
}

void TarnwickWindow::ShowPage(QWidget* page)
{
    if (!page)
        return;
    page->show();
    // Each widget shown asks to be drawn once the event is over, after the window's paint that
    // draws the page already: taken in now, the requests join that paint rather than making a
    // second paint of the same picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

QWidget* TarnwickWindow::CreatePage(PageEnum page, QWidget* panel)
{
    if (const PageMaker& maker = PageMakerForTests())
        if (QWidget* made = maker(page))
            return made;
    switch (page) {
    case PageEnum::Dashboard: return new cc_Dashboard(panel);
    case PageEnum::LearningObjectives: return new cc_LearningObjectives(panel);
    case PageEnum::SAQs: return new cc_ShortAnswerQuestions(panel);
    case PageEnum::MCQs: return new cc_MultipleChoiceQuestions(panel);
    case PageEnum::Vivas: return new cc_Vivas(panel);
    case PageEnum::MyResources: return new cc_MyResources(panel);
    case PageEnum::StudyNotes: return new cc_StudyNotes(panel);
    case PageEnum::StudyPlan: return new cc_StudyPlan(panel);
    case PageEnum::Test: return new cc_Test(panel);
    case PageEnum::TestStatistics: return new cc_TestStatistics(panel);
    case PageEnum::SAQsByPassRate: return new cc_SAQsByPassRate(panel);
    case PageEnum::PaperAnalysis: return new cc_PaperAnalysis(panel);
    case PageEnum::GlobalSearch: return new cc_GlobalSearch(panel);
    case PageEnum::TutorsCorner: return new cc_TutorsCorner(panel);
    case PageEnum::AccountSettings: return new cc_AccountSettings(panel);
    case PageEnum::Games: return new cc_Games(panel);
    case PageEnum::ExamPaper: return new cc_ExamPaper(panel);
    case PageEnum::Animation: return new cc_Matrix(panel);
    default: return nullptr;
    }
}

void TarnwickWindow::CloseLayout(QPointer<QWidget>& layout)
{
    QWidget* page = layout.data();
    layout = nullptr;
    // A page switching away from inside its own fill is never shown.
    if (mPageToShow == page)
        mPageToShow = nullptr;
    // The page left goes now. Its main viewer becomes the next page's, which loads into a
    // living view; its other viewers go later: tearing their documents down would hold up the
    // next page in the render process they share.
    if (page) {
        const QList<AutoFocusHTMLViewer*> viewers = page->findChildren<AutoFocusHTMLViewer*>();
        AutoFocusHTMLViewer* kept = nullptr;
        // A viewer of the page's own waits for the page's next visit.
        for (AutoFocusHTMLViewer* viewer : viewers)
            if (SpareViewer::IsOwn(viewer))
                SpareViewer::KeepOwn(viewer, page, this);
            else if (!viewer->Retired() && (!kept || Area(viewer) > Area(kept)))
                kept = viewer;
        for (AutoFocusHTMLViewer* viewer : viewers)
            if (viewer != kept && !SpareViewer::IsOwn(viewer))
                SpareViewer::Retire(viewer, this);
        SpareViewer::Keep(kept, page, this);
    }
    DiscardLater(page, mDiscarded);
}

void TarnwickWindow::Populate(PageEnum page, bool newTopic, const QVariantMap& parameters)
{
    if (!Module_Synchronisation::CheckChangeLog())
        Module_ErrorHandling::LogDebugError(QStringLiteral("CheckChangeLog failed"));
    // Cleared however the fill ends, so a failed fill cannot leave the pages resetting their
    // filters at every later refill.
    struct NewTopicScope {
        bool active;
        ~NewTopicScope()
        {
            if (active)
                Module_Navigation::mNavigatingToNewTopic = false;
        }
    } scope{newTopic};
    if (newTopic)
        Module_Navigation::mNavigatingToNewTopic = true;
    PopulatePage(page, parameters);
}

void TarnwickWindow::PopulatePage(PageEnum page, const QVariantMap& parameters)
{
    using namespace Module_Navigation;
    const QString topicId = CurrentSelectedTopicId();
    if (IsAListLayout(page)) {
        RequireObject(dynamic_cast<ListLayoutInterface*>(mSelectedPrimaryLayout.data()), "ListLayoutInterface")->PopulateListLayout();
        return;
    }
    switch (page) {
    case PageEnum::Dashboard:
        LayoutAs<cc_Dashboard>(mSelectedPrimaryLayout, "cc_Dashboard").InitializeDashboard();
        break;
    case PageEnum::MyResources:
        LayoutAs<cc_MyResources>(mSelectedPrimaryLayout, "cc_MyResources").RefreshMyResourcesListbox();
        break;
    case PageEnum::StudyNotes:
        LayoutAs<cc_StudyNotes>(mSelectedPrimaryLayout, "cc_StudyNotes")
            .OpenStudyNote(topicId, parameters.value(QStringLiteral("NavigateToConcept")).toString());
        break;
    case PageEnum::StudyPlan:
        LayoutAs<cc_StudyPlan>(mSelectedPrimaryLayout, "cc_StudyPlan").PopulateStudyPlan();
        break;
    case PageEnum::SAQsByPassRate:
        LayoutAs<cc_SAQsByPassRate>(mSelectedPrimaryLayout, "cc_SAQsByPassRate").OpenSAQsByPassRate();
        break;
    case PageEnum::PaperAnalysis: {
        auto& analysis = LayoutAs<cc_PaperAnalysis>(mSelectedPrimaryLayout, "cc_PaperAnalysis");
        if (mNavigatingToNewTopic) {
            const bool newSyllabus = Module_Preferences::Store().Text(QStringLiteral("PaperPool"))
                                         .compare(QLatin1String("NewSyllabus"), Qt::CaseInsensitive) == 0;
            analysis.PaperAnalysisScrollContainer()->PaperPoolPopupMenu()->SetListIndexOnly(newSyllabus ? 1 : 0);
        }
        analysis.RefreshPaperAnalysis();
        break;
    }
    case PageEnum::TutorsCorner:
        LayoutAs<cc_TutorsCorner>(mSelectedPrimaryLayout, "cc_TutorsCorner").PopulateTutorsCorner();
        break;
    case PageEnum::AccountSettings:
        LayoutAs<cc_AccountSettings>(mSelectedPrimaryLayout, "cc_AccountSettings")
            .PopulateAccountSettings(parameters.value(QStringLiteral("SectionIndex"), 0).toInt());
        break;
    case PageEnum::Games:
        LayoutAs<cc_Games>(mSelectedPrimaryLayout, "cc_Games").GameRandomizer();
        break;
    case PageEnum::ExamPaper:
        LayoutAs<cc_ExamPaper>(mSelectedPrimaryLayout, "cc_ExamPaper")
            .PopulatePaper(parameters.value(QStringLiteral("Section")).toString(),
                           parameters.value(QStringLiteral("Paper")).toString(), true);
        break;
    case PageEnum::Animation:
        LayoutAs<cc_Matrix>(mSelectedPrimaryLayout, "cc_Matrix").StartCRTShutdown();
        break;
    case PageEnum::Test:
        // Only a test start brings a test; without one the page stays empty.
        if (!parameters.contains(QStringLiteral("TestHTML")))
            break;
        LayoutAs<cc_Test>(mSelectedPrimaryLayout, "cc_Test")
            .InitializeTest(static_cast<Module_Test::TestEnum>(parameters.value(QStringLiteral("TestType")).toInt()),
                            parameters.value(QStringLiteral("TestHTML")).toString());
        break;
    default:
        // Test statistics are filled by OpenTestStatistics and the global search by the search
        // itself.
        break;
    }
}

void TarnwickWindow::RefreshCurrentLayoutPage()
{
    using namespace Module_Navigation;
    if (IsAListLayout(SelectedPage))
        Populate(SelectedPage, false);
    else if (SelectedPage == PageEnum::SAQsByPassRate)
        LayoutAs<cc_SAQsByPassRate>(mSelectedPrimaryLayout, "cc_SAQsByPassRate").OpenSAQsByPassRate();
    else if (SelectedPage == PageEnum::GlobalSearch)
        // The stored term is escaped for the page; the search wants the text as typed.
        OpenGlobalSearch(Module_Global::deHTMLify(Module_Global::mGlobalSearchTerm), false);
}

void TarnwickWindow::OpenTestStatistics(const QString& kind)
{
    GoToPage(PageEnum::TestStatistics, false);
    int index = 0;
    if (kind.compare(QLatin1String("MCQ"), Qt::CaseInsensitive) == 0)
        index = 1;
    else if (kind.compare(QLatin1String("Concept"), Qt::CaseInsensitive) == 0)
        index = 2;
    auto& statistics = LayoutAs<cc_TestStatistics>(Module_Navigation::mSelectedAuxiliaryLayout, "cc_TestStatistics");
    statistics.TestStatisticsSegmentedButton()->SetSelectedSegment(index);
    statistics.RefreshTestStatsListbox(index);
}

void TarnwickWindow::OpenGlobalSearch(const QString& term, bool goToLayout)
{
    const QString text = term.trimmed().toLower();
    if (text.isEmpty() || !Module_GlobalSearch::AcceptsTerm(text))
        return;
    Module_Global::mGlobalSearchTerm = Module_Global::HTMLify(text);
    if (goToLayout)
        GoToPage(PageEnum::GlobalSearch, false);
    auto* search = qobject_cast<cc_GlobalSearch*>(Module_Navigation::mSelectedTertiaryLayout.data());
    if (!search)
        return;
    // The new page's field shows the text as it came, not as it was searched.
    if (goToLayout)
        search->GlobalSearchSearchAndExportContainerControl()->SetSearchField(term.trimmed());
    search->LoadSearchResults(text);
}

void TarnwickWindow::ExportLayoutToText() { Module_PageExport::ExportLayoutToText(); }

void TarnwickWindow::OpenPaperStatistics() { PaperStatisticsWindow::OpenOver(mPaperStatisticsWindow, this); }

// ---- Temporary pages ----

QWidget* TarnwickWindow::AddTempPanel(int returnPageIndex)
{
    QWidget* panel = NewPanel();
    mLayoutPanel->setCurrentIndex(mLayoutPanel->addWidget(panel));
    DiscardLater(mTempHeaderBar, mDiscarded);
    mTempHeaderBar = new TempHeaderContainer(panel);
    mTempHeaderBar->ReturnPageIndex = returnPageIndex;
    panel->layout()->addWidget(mTempHeaderBar);
    return panel;
}

void TarnwickWindow::InitializeTempLayout(int returnPageIndex)
{
    QWidget* panel = AddTempPanel(returnPageIndex);
    DiscardLater(mTempHTMLViewer, mDiscarded);
    mTempHTMLViewer = new HTMLViewerContainer(panel);
    static_cast<QVBoxLayout*>(panel->layout())->addWidget(mTempHTMLViewer, 1);
    mSpareTimer->start();
}

void TarnwickWindow::InitializeTempLayoutUSModelAnswer(int returnPageIndex)
{
    QWidget* panel = AddTempPanel(returnPageIndex);
    DiscardLater(mTempUSAnswerContainer, mDiscarded);
    mTempUSAnswerContainer = new USModelAnswerContainer(panel);
    static_cast<QVBoxLayout*>(panel->layout())->addWidget(mTempUSAnswerContainer, 1);
}

void TarnwickWindow::OpenUserSubmittedSAQAnswer(const QString& saqId)
{
    RequireObject(mTempUSAnswerContainer.data(), "TarnwickWindow.mTempUSAnswerContainer")->InitializeUserSubmittedSAQAnswer(saqId);
}

void TarnwickWindow::RemoveTempPanel(QWidget* panel, int returnPageIndex)
{
    const int index = mLayoutPanel->indexOf(panel);
    if (index > Module_Navigation::ccTertiaryLayoutIndex) {
        mLayoutPanel->removeWidget(panel);
        DiscardLater(panel, mDiscarded);
    }
    mLayoutPanel->setCurrentIndex(returnPageIndex >= 0 && returnPageIndex < mLayoutPanel->count()
                                      ? returnPageIndex
                                      : Module_Navigation::ccPrimaryLayoutIndex);
}

void TarnwickWindow::RemoveTempPanels()
{
    for (int index = mLayoutPanel->count() - 1; index > Module_Navigation::ccTertiaryLayoutIndex; --index) {
        QWidget* panel = mLayoutPanel->widget(index);
        mLayoutPanel->removeWidget(panel);
        DiscardLater(panel, mDiscarded);
    }
}

void TarnwickWindow::InitializeShadowWindow()
{
    if (mShadowContainerControl)
        mShadowContainerControl->close();
    mShadowContainerControl = new ShadowContainerControl(mLayoutPanel);
    mShadowContainerControl->raise();
    mShadowContainerControl->show();
}

void TarnwickWindow::CloseShadowWindow()
{
    if (mShadowContainerControl)
        mShadowContainerControl->close();
}

void TarnwickWindow::OpenRelatedConcepts(const QString& loId)
{
    InitializeTempLayout(mLayoutPanel->currentIndex());
    HoverChangingButton* button = mTempHeaderBar->ReturnButton();
    button->CaptionText = QStringLiteral("Related Concepts");
    button->HoverCaption = QStringLiteral("Go Back");
    button->CaptionBold = true;
    HTMLViewerContainer* container = mTempHTMLViewer;

    QString code, objective;
    if (auto heading = Module_Database::SelectRecordset(
            QStringLiteral("SELECT Code, LearningObjective FROM LearningObjectives WHERE LO_ID = ?"), {loId});
        heading && heading->RecordCount() > 0) {
        code = heading->Text(QStringLiteral("Code"));
        objective = heading->Text(QStringLiteral("LearningObjective"));
    }
    auto concepts = Module_Database::SelectRecordset(
        QStringLiteral("SELECT jt.Concept_fID, ConceptTitle, Diagram1Name, ConceptContent1, Diagram2Name, ConceptContent2, "
                       "Diagram3Name, ConceptContent3, Diagram1Base64, Diagram2Base64, Diagram3Base64 "
                       "FROM tblJoinLOConcept AS jt INNER JOIN Concepts ON jt.Concept_fID = Concept_ID "
                       "WHERE jt.LO_fID = ? ORDER BY jt.Join_ID ASC"),
        {loId});
    if (!concepts)
        return;

    QString page = Module_Web::StudyNoteHTML;
    page.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("[lb]"));
    page.remove(QRegularExpression(QStringLiteral("<!--\\[StudyNoteStart\\]-->.*<!--\\[StudyNoteEnd\\]-->")));
    page.replace(QStringLiteral("[lb]"), QStringLiteral("\n"));

    QString block = QStringLiteral("<div id='relatedconcept'><p><h3 class='LOHeader'>") + Module_Global::HTMLify(code)
        + QLatin1Char(' ') + Module_Global::HTMLify(objective) + QStringLiteral("</h3></p>\n");
    QList<qint64> conceptIds;
    for (const QVariantList& row : concepts->Rows()) {
        auto text = [&row](int column) { return row.value(column).toString(); };
        block += Module_Web::ConceptPackage(text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
                                            text(9), text(10));
        conceptIds.append(row.value(0).toLongLong());
    }
    block += QStringLiteral("</div>");
    ReplaceFirst(page, QStringLiteral("<!--[RelatedConceptBlock]-->"), block);
    ReplaceFirst(page, QStringLiteral("/*[css]*/"), Module_Web::StudyNoteCSS);
    if (!conceptIds.isEmpty())
        container->ConceptIds = conceptIds;
    container->DisplayPage(page, QStringLiteral("TempRelatedConcepts.html"), false);
}

// ---- Update checker and lookups ----

void TarnwickWindow::TideCheckForUpdate(bool interactive, std::function<void()> ifNothingOffered)
{
    qCInfo(tideLog) << "TarnwickWindow.TideCheckForUpdate";
    qCInfo(tideLog) << "Method started";
    StartDueOpeningServices();
    Tide::UpdateChecker& checker = *RequireObject(mChecker.get(), "TarnwickWindow.Checker");
    checker.HonorIgnored = true;
    checker.UpdateURL = RequireObject(Module_Global::ActiveApp.get(), "ActiveApp")->Get(AppClass::URL::TideVersions);
    checker.AllowRedirection = true;
    checker.ServerPublicRSAKey = Edition::Settings().tidePublicKey;
    // The daily check only ever opens the update window; errors are shown when the user asked.
    checker.AllowedInteraction = interactive ? (Tide::UpdateChecker::ErrorDialog | Tide::UpdateChecker::UpdateWindow)
                                             : Tide::UpdateChecker::UpdateWindow;
    checker.AllowedStage = 0;
    mIfNothingOffered = nullptr;
    checker.ExecuteAsync();
    // A start refused because the update window is open ends no check: that window, brought
    // to the front, is the answer.
    if (checker.Result() == Tide::UpdateChecker::Requesting)
        mIfNothingOffered = std::move(ifNothingOffered);
}

void TarnwickWindow::Checker_ExecuteAsyncComplete(Tide::UpdateChecker* checker)
{
    const std::function<void()> ifNothingOffered = std::exchange(mIfNothingOffered, nullptr);
    if (!ifNothingOffered)
        return;
    switch (checker->Result()) {
    case Tide::UpdateChecker::NothingOffered:
    case Tide::UpdateChecker::OnlySkipped:
    case Tide::UpdateChecker::NotFound:
    case Tide::UpdateChecker::Redirected:
        ifNothingOffered();
        break;
    default:   // an update offered, or an error the user has seen
        break;
    }
}

void TarnwickWindow::RefreshLoadResourcesThread() { LoadResourcesThread::Shared().RefreshLoadResourcesThread(); }
