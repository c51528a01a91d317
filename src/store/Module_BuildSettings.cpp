/*
 * Names the curriculum: the question bank's own text comes first, and a name made from the
 * college's stands in when that is empty.
 */
#include "store/Module_BuildSettings.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "platform/Errors.h"
#include "store/Module_Database.h"

namespace Module_BuildSettings {

QString CollegeCurriculumVersion()
{
    QString version;
    try {
        version = Module_Database::SelectFirstText(QStringLiteral("SELECT CurriculumVersion From Globals WHERE TRUE"),
                                                   QStringLiteral("CurriculumVersion"));
    } catch (const DatabaseError&) {
        // A bank that is not open also ends here, and is then treated like one without a version.
        version.clear();
    }
    if (!version.isEmpty())
        return version;
    return RequireObject(Module_Global::ActiveApp.get(), "Module_Global.ActiveApp")->CollegeName
        + QStringLiteral(" Curriculum");
}

} // namespace Module_BuildSettings
