/*
 * Lays out a search field with two icon buttons and passes their actions to the main window. The
 * search icon and the Enter key in the field both lead to StartSearch, which checks the term,
 * clears the field if asked to and opens the search. The export icon calls the window directly.
 * Without a main window neither action opens anything.
 */
#include "controls/SearchAndExportContainerControl.h"

#include "app/Pictures.h"
#include "navigation/PageNavigation.h"
#include "search/Module_GlobalSearch.h"

#include <QKeyEvent>

SearchAndExportContainerControl::SearchAndExportContainerControl(QWidget* parent) : QWidget(parent)
{
    setProperty("tarnwickContainer", true);
    mExport = new IconNavButton(this);
    mExport->setObjectName(QStringLiteral("ExportLayoutButton"));
    mExport->IconMask = iconexportfile();
    mExport->setToolTip(QStringLiteral("Export to file"));
    mSearch = new IconNavButton(this);
    mSearch->setObjectName(QStringLiteral("GlobalSearchIconNavButton"));
    mSearch->IconMask = iconsearch64();
    mSearch->setToolTip(QStringLiteral("Search"));
    for (IconNavButton* button : {mExport, mSearch}) {
        button->ID = QStringLiteral("0");
        // StrongFocus lets Tab reach the icons, which the tab order set below relies on.
        button->setFocusPolicy(Qt::StrongFocus);
    }
    mField = new QLineEdit(this);
    mField->setObjectName(QStringLiteral("GlobalSearchTextField"));
    mField->setPlaceholderText(QStringLiteral("search"));
    mField->installEventFilter(this);
    // Tab goes from field to search to export, although the export icon stands leftmost.
    setTabOrder(mField, mSearch);
    setTabOrder(mSearch, mExport);

    connect(mExport, &CanvasButton::PostClick, this, [] {
        if (PageNavigation::Window* window = PageNavigation::MainWindow())
            window->ExportLayoutToText();
    });
    connect(mSearch, &CanvasButton::PostClick, this, [this] { StartSearch(); });
    resize(240, 40);
}

void SearchAndExportContainerControl::resizeEvent(QResizeEvent*)
{
    // The field stretches with the bar; the search icon keeps 14 pixels from the right.
    mExport->setGeometry(9, 12, 16, 16);
    // At a width of 240 the icon spans 210 to 226 and the field 30 to 200, which leaves 10 pixels
    // between them.
    mSearch->setGeometry(width() - 30, 12, 16, 16);
    mField->setGeometry(30, 9, width() - 70, 22);
}

void SearchAndExportContainerControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mOpened)
        return;
    mOpened = true;
    // Read on the first show only, so a host must set ShowExportButton before that. The field
    // keeps its place when the icon is hidden.
    if (!ShowExportButton)
        mExport->setVisible(false);
}

bool SearchAndExportContainerControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || text == QLatin1String("\r") || text == QLatin1String("\n")) {
            StartSearch();
            // Ends the key press here; otherwise the line edit would handle it too and raise its
            // own returnPressed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchAndExportContainerControl::StartSearch()
{
    // Handed on as typed: the search itself ignores case, and the search page shows the text
    // the user wrote.
    const QString term = mField->text().trimmed();
    // Refused before the field is cleared, so the text stays to be shortened.
    if (term.isEmpty() || !Module_GlobalSearch::AcceptsTerm(term))
        return;
    // The term was copied out above, so clearing the field does not affect the search.
    if (ClearFieldAfterSearch)
        mField->clear();
    if (PageNavigation::Window* window = PageNavigation::MainWindow())
        window->OpenGlobalSearch(term, GoToGSLayout);
}
