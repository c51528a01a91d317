/*
 * Supplies the menu rows and the choice handlers that several SAQ pages share. A choice is written
 * to the preferences, and the question pool and group choices also run a script in the viewer they
 * are given, so the loaded page changes without being rebuilt. The paper pool is only stored; the
 * caller refills its page.
 */
#include "pages/saq/SAQPageScripts.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SAQPageScripts {

QStringList PaperPoolRows()
{
    return {QStringLiteral("All Papers"), QStringLiteral("New Syllabus (") + Module_Global::App_().NewSyllabus + QStringLiteral(")")};
}

QStringList QuestionPoolRows() { return {QStringLiteral("All Questions"), QStringLiteral("New Questions")}; }

void StorePaperPool(int row)
{
    Module_Preferences::Store().Set(QStringLiteral("PaperPool"), row == 1 ? QStringLiteral("NewSyllabus") : QStringLiteral("AllPapers"));
}

void QuestionPoolChosen(AutoFocusHTMLViewer& viewer, int row)
{
    // Row 1 means new questions and any other value counts as all, so callers drop a negative row
    // first. Storing the choice lets a page loaded later apply it again.
    const bool newOnly = row == 1;
    Module_Preferences::Store().Set(QStringLiteral("SAQQuestionPool"),
                                    newOnly ? QStringLiteral("NewQuestions") : QStringLiteral("AllQuestions"));
    viewer.ExecuteJavaScript(newOnly ? QStringLiteral("hideCompletedSAQs(true);") : QStringLiteral("hideCompletedSAQs(false);"));
}

void QuestionGroupsPressed(AutoFocusHTMLViewer& viewer, int segment)
{
    const bool expand = segment == 1;
    Module_Preferences::Store().Set(QStringLiteral("QuestionGroups"), expand ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
    viewer.ExecuteJavaScript(expand ? QStringLiteral("toggleAllQuestionGroups(true);") : QStringLiteral("toggleAllQuestionGroups(false);"));
}

} // namespace SAQPageScripts
