#include "pages/saq/cc_Vivas.h"

#include "mainwindow/PagePlaceholder.h"

cc_Vivas::cc_Vivas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Vivas"));
    AddPlaceholderTitle(*this, QStringLiteral("Vivas"));
}

AutoFocusHTMLViewer* cc_Vivas::ListLayoutHTMLViewer() { return nullptr; }
void cc_Vivas::PopulateListLayout() {}
void cc_Vivas::UpdateCategoryIcons() {}
void cc_Vivas::SetHTMLColor(const QString&, const QString&) {}
void cc_Vivas::ChangeFontSize(const QString&) {}
