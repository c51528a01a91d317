/*
 * Lists the SAQ keywords and their meanings in a tree widget used as a flat table. The constructor
 * sets up an empty list; Fill loads the rows and then fits the height, so it belongs before the
 * widget is placed.
 */
#include "pages/topics/cc_SAQKeywords.h"

#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

cc_SAQKeywords::cc_SAQKeywords(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_SAQKeywords"));
    // The glossary appears on hover, so it must not take the keyboard focus from the page.
    setFocusPolicy(Qt::NoFocus);
    resize(600, 360);
    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("lb_Keywords"));
    mList->setGeometry(0, 0, 600, 360);
    mList->setColumnCount(2);
    mList->setHeaderLabels({QStringLiteral("Word"), QStringLiteral("Meaning")});
    mList->setRootIsDecorated(false);
    mList->setColumnWidth(0, 150);
    mList->header()->setStretchLastSection(true);
    mList->header()->setSectionsMovable(false);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setWordWrap(true);
    mList->setStyleSheet(QStringLiteral("QTreeWidget { background: white; border: 1px solid #999999; }"
                                        "QTreeWidget::item { border-bottom: 1px solid #dddddd; border-right: 1px solid #dddddd; }"));
}

void cc_SAQKeywords::Fill()
{
    // Cleared before the query, so if that throws the list is left empty and not stale.
    mList->clear();
    const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                          ->Select(QStringLiteral("SELECT Word, Meaning FROM SAQKeywords WHERE TRUE ORDER BY Word ASC"));
    QList<QTreeWidgetItem*> items;
    for (const QVariantList& row : rows->Rows())
        items.append(new QTreeWidgetItem(QStringList{row.at(0).toString(), row.at(1).toString()}));
    // The tree takes ownership of the items here.
    mList->addTopLevelItems(items);
    // Grow to show every row (the pointer on the help icon cannot scroll the list), as far as
    // the page allows.
    int needed = mList->header()->sizeHint().height() + 2 * mList->frameWidth();
    // A row without a usable size hint counts as one line of text plus 4 pixels.
    for (int row = 0; row < mList->topLevelItemCount(); ++row)
        needed += mList->sizeHintForRow(row) > 0 ? mList->sizeHintForRow(row) : mList->fontMetrics().height() + 4;
    // 360 is the floor even on a lower page. If 626 is needed, a page 500 high gives 500, one 700
    // high gives 626 and one 300 high gives 360.
    int height = std::max(360, needed);
    if (parentWidget())
        height = std::min(height, std::max(360, parentWidget()->height()));
    resize(width(), height);
    // No layout manages the list, so it must be resized by hand along with its parent.
    mList->setGeometry(0, 0, width(), height);
}
