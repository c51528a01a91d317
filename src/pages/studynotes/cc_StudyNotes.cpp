#include "pages/studynotes/cc_StudyNotes.h"

#include "mainwindow/Module_Navigation.h"
#include "mainwindow/PageNavigation.h"
#include "mainwindow/PagePlaceholder.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

cc_StudyNotes::cc_StudyNotes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_StudyNotes"));
    AddPlaceholderTitle(*this, QStringLiteral("Study Notes"));
}

void cc_StudyNotes::OpenStudyNote(const QString&, const QString& navigateToConcept) { NavigateToConcept = navigateToConcept; }

void cc_StudyNotes::GoToSection(qint64 conceptId)
{
    if (!Module_Database::MainDatabase)
        return;
    auto rows = Module_Database::MainDatabase->Select(
        QStringLiteral("SELECT t.Category_fID AS Category, t.Topic_ID AS Topic FROM Concepts AS c "
                       "INNER JOIN ConceptGroups AS g ON g.ConceptGroup_ID = c.ConceptGroup_fID "
                       "INNER JOIN Topics AS t ON t.Topic_ID = g.Topic_fID WHERE c.Concept_ID = ?"),
        {conceptId});
    if (rows->EndOfFile())
        return;
    const qint64 category = rows->Integer(QStringLiteral("Category"));
    // The navigation holds each category's topic as its id in decimal text.
    const QString topic = QString::number(rows->Integer(QStringLiteral("Topic")));
    using namespace Module_Navigation;
    switch (category) {
    case 1: SelectedTopicCat1 = topic; break;
    case 2: SelectedTopicCat2 = topic; break;
    case 3: SelectedTopicCat3 = topic; break;
    case 4: SelectedTopicCat4 = topic; break;
    default: return;
    }
    SelectedCategory = static_cast<CatEnum>(category);
    // Deferred: the request comes from this page's own viewer, which the page change replaces.
    PageNavigation::GoToPage(PageEnum::StudyNotes, true,
                             {{QStringLiteral("NavigateToConcept"), QStringLiteral("C") + QString::number(conceptId)}});
}
