#include "papers/cc_PaperAnalysis.h"

#include "controls/ProgramPopupMenu.h"
#include "mainwindow/PagePlaceholder.h"

#include <QLayout>
#include <QVBoxLayout>

PaperAnalysisListboxCanvasContainer::PaperAnalysisListboxCanvasContainer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    mPaperPool = new ProgramPopupMenu(this);
    mPaperPool->setObjectName(QStringLiteral("PaperPoolPopupMenu"));
    mPaperPool->addItems({QStringLiteral("All Papers"), QStringLiteral("New Syllabus")});
    layout->addWidget(mPaperPool);
}

cc_PaperAnalysis::cc_PaperAnalysis(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_PaperAnalysis"));
    AddPlaceholderTitle(*this, QStringLiteral("Paper Analysis"));
    mScroll = new PaperAnalysisListboxCanvasContainer(this);
    mScroll->setObjectName(QStringLiteral("PaperAnalysisScrollContainer"));
    layout()->addWidget(mScroll);
}

void cc_PaperAnalysis::RefreshPaperAnalysis() {}
