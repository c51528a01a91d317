#include "practice/run/cc_TestStatistics.h"

#include "mainwindow/PagePlaceholder.h"

#include <QLayout>
#include <QTabBar>

cc_TestStatistics::cc_TestStatistics(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_TestStatistics"));
    AddPlaceholderTitle(*this, QStringLiteral("Test Statistics"));
    mSegments = new QTabBar(this);
    mSegments->setObjectName(QStringLiteral("TestStatisticsSegmentedButton"));
    for (const char* kind : {"SAQ", "MCQ", "Concept"})
        mSegments->addTab(QString::fromLatin1(kind));
    layout()->addWidget(mSegments);
}

void cc_TestStatistics::RefreshTestStatsListbox(int) {}
