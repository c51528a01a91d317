#include "practice/run/cc_Test.h"

#include "app/Module_ErrorHandling.h"
#include "mainwindow/PageNavigation.h"
#include "mainwindow/PagePlaceholder.h"
#include "platform/Errors.h"
#include "practice/run/Module_Test.h"
#include "store/Module_Database.h"

#include <QLabel>
#include <QVBoxLayout>

cc_Test::cc_Test(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Test"));
    AddPlaceholderTitle(*this, QStringLiteral("Test"));
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!layout)
        layout = new QVBoxLayout(this);
    mScoreLabel = new QLabel(this);
    mScoreLabel->setObjectName(QStringLiteral("TestScoreLabel"));
    layout->addWidget(mScoreLabel);
}

void cc_Test::StoreScore(qint64 correct, qint64 total, qint64 answered)
{
    if (Module_Test::mTestID == 0)
        return;
    const double score = total > 0 ? double(correct) / double(total) : 0.0;
    Module_Database::MainDatabaseExecuteSQL(QStringLiteral("UPDATE ud.UserDataMyTests SET Score = ? WHERE Test_ID = ?"),
                                            QVariantList{score, Module_Test::mTestID});
    Q_UNUSED(answered);
}

void cc_Test::TestEndMCQ(qint64 correct, qint64 answered, qint64 total)
{
    StoreScore(correct, total, answered);
    const QString percent = total > 0 ? QString::number(100.0 * double(correct) / double(total), 'f', 1) : QStringLiteral("0.0");
    mScoreLabel->setText(QStringLiteral("%1 correct of %2 answered (%3 questions): %4%")
                             .arg(correct).arg(answered).arg(total).arg(percent));
}

void cc_Test::TestEndConcept(qint64 correct, qint64 total)
{
    StoreScore(correct, total, total);
    mScoreLabel->clear();
    Module_Test::TestReset();
    // Deferred: the end arrives from this page's own viewer, which the page change replaces.
    PageNavigation::GoToPage(Module_Navigation::PageEnum::StudyNotes, true);
}
