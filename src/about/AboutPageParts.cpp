/*
 * Gives the About pages' labels one look and registers each placed control with the page's single
 * EdgeLocks, passing on its design box and edge mask.
 */
#include "about/AboutPageParts.h"

#include "controls/EdgeLocks.h"

#include <QLabel>

namespace AboutPageParts {

Page::Page(QWidget& page) : mPage(page), mLocks(new EdgeLocks(page, QSize(PageWidth, PageHeight)))
{
    page.resize(PageWidth, PageHeight);
}

QLabel* Page::Label(const QString& name, const QString& text, const QRect& box, int edges, bool bold)
{
    auto* label = new QLabel(text, &mPage);
    label->setObjectName(name);
    // Boxes taller than 24 wrap: a caption box 20 high stays on one line, a sentence box 38 high
    // may take two.
    label->setWordWrap(box.height() > 24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setTextFormat(Qt::PlainText);
    QPalette black = label->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(black);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    Place(label, box, edges);
    return label;
}

void Page::Place(QWidget* control, const QRect& box, int edges) { mLocks->Lock(control, box, edges); }

} // namespace AboutPageParts
