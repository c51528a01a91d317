#include "pages/saq/cc_SAQsByPassRate.h"

#include "mainwindow/PagePlaceholder.h"

cc_SAQsByPassRate::cc_SAQsByPassRate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_SAQsByPassRate"));
    AddPlaceholderTitle(*this, QStringLiteral("SAQs by Pass Rate"));
}

void cc_SAQsByPassRate::OpenSAQsByPassRate() {}
void cc_SAQsByPassRate::SetHTMLColor(const QString&, const QString&) {}
