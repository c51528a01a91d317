#include "mainwindow/PagePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

// Gives the page a layout with one centred, bold label; the page owns both and must not have a
// layout already.
void AddPlaceholderTitle(QWidget& page, const QString& title)
{
    auto* layout = new QVBoxLayout(&page);
    auto* label = new QLabel(title, &page);
    label->setObjectName(QStringLiteral("PlaceholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(20);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
}
