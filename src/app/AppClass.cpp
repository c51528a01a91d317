/*
 * Keeps the settings of one edition and looks them up. The constructor takes the basic values, the
 * Load functions and Set fill maps keyed by text or by enum number, and the two Get functions read
 * icons and addresses back. Writers and readers must agree on the keys, as nothing checks them. A
 * missing icon gives null, while a missing address throws.
 */
#include "app/AppClass.h"

#include "platform/Errors.h"
#include "app/Module_Global.h"

// Values not passed here, such as PHPPasskey and the LOResource names, start empty and are
// assigned separately through the public members.
AppClass::AppClass(QString name, Module_Global::AppEnum type, QString supportEmail, QString databaseFilename,
                   Module_Themes::Themes collegeTheme, QString collegeName, QString newSyllabus, QString website)
    : Name(std::move(name)), Type(type), SupportEmail(std::move(supportEmail)),
      DatabaseFilename(std::move(databaseFilename)), CollegeTheme(collegeTheme),
      CollegeName(std::move(collegeName)), NewSyllabus(std::move(newSyllabus)), Website(std::move(website))
{
}

AppClass::Picture AppClass::Get(CategoryIcon slot, std::optional<Module_Themes::Themes> theme) const
{
    // The key comes from the enum's number, so Cat2 gives "cat2". Renumbering CategoryIcon would
    // break the match with the keys written by LoadCategoryIcons.
    const QString key = QStringLiteral("cat") + QString::number(static_cast<int>(slot));
    const IconSet* set = &mDefaultIcons;
    if (theme) {
        // A theme with a set of its own never falls back to the default set for one slot.
        auto found = mThemeIcons.find(static_cast<int>(*theme));
        if (found != mThemeIcons.end())
            set = &found->second;
    }
    auto icon = set->find(key);
    // Null has two causes that the caller cannot tell apart: no set loaded for the slot, or a null
    // picture loaded into it.
    return icon == set->end() ? nullptr : icon->second;
}

QString AppClass::Get(URL value) const
{
    auto found = URLs.find(static_cast<int>(value));
    // Only a value never set throws; an address set to an empty string is returned as it is.
    if (found == URLs.end())
        throw KeyNotFoundError(QStringLiteral("No server address for %1").arg(static_cast<int>(value)));
    return found->second;
}

void AppClass::Set(URL value, const QString& address) { URLs[static_cast<int>(value)] = address; }

void AppClass::LoadCategoryIcons(Picture cat0, Picture cat1, Picture cat2, Picture cat3)
{
    // The assignment replaces the whole earlier set. Only the pointers are kept, so the images
    // must live as long as they may be fetched through Get.
    mDefaultIcons = {{QStringLiteral("cat0"), cat0}, {QStringLiteral("cat1"), cat1},
                     {QStringLiteral("cat2"), cat2}, {QStringLiteral("cat3"), cat3}};
}

void AppClass::LoadCategoryIcons(Module_Themes::Themes theme, Picture cat0, Picture cat1, Picture cat2, Picture cat3)
{
    // Even four null pictures count as a set for the theme: Get then answers null for it instead
    // of the default icons.
    mThemeIcons[static_cast<int>(theme)] = {{QStringLiteral("cat0"), cat0}, {QStringLiteral("cat1"), cat1},
                                            {QStringLiteral("cat2"), cat2}, {QStringLiteral("cat3"), cat3}};
}

void AppClass::LoadDefaultSelections(const QString& topicCat1, const QString& topicCat2, const QString& topicCat3,
                                     const QString& topicCat4, const QString& category, const QString& tutorsCornerTopic)
{
    // The topic keys count from 1 to 4, unlike the icon keys, which count from 0 to 3.
    DefaultSelections[QStringLiteral("DefaultTopicCat1")] = topicCat1;
    DefaultSelections[QStringLiteral("DefaultTopicCat2")] = topicCat2;
    DefaultSelections[QStringLiteral("DefaultTopicCat3")] = topicCat3;
    DefaultSelections[QStringLiteral("DefaultTopicCat4")] = topicCat4;
    DefaultSelections[QStringLiteral("DefaultCategory")] = category;
    DefaultSelections[QStringLiteral("DefaultTutorsCornerTopic")] = tutorsCornerTopic;
}

void AppClass::LoadModelAnswers(const QString (&texts)[12])
{
    // The twelve texts are four runs of name, short name and URL. Source 2 reads texts[6] to
    // texts[8] and writes ModelAnswer3Name, ModelAnswer3ShortName and ModelAnswer3URL. The
    // parameter's type accepts only an array of exactly twelve.
    for (int source = 0; source < 4; ++source) {
        const QString prefix = QStringLiteral("ModelAnswer") + QString::number(source + 1);
        ModelAnswers[prefix + QStringLiteral("Name")] = texts[source * 3];
        ModelAnswers[prefix + QStringLiteral("ShortName")] = texts[source * 3 + 1];
        ModelAnswers[prefix + QStringLiteral("URL")] = texts[source * 3 + 2];
    }
}

void AppClass::LoadStudyPlan(const QString& notice, int efficientHours, int efficientDays, int averageHours,
                             int averageDays, int moreHours, int moreDays)
{
    // The notice is stored as text and the six figures as integers in one map of variants, so a
    // reader has to convert each by its key.
    StudyPlan[QStringLiteral("Notice")] = notice;
    StudyPlan[QStringLiteral("EfficientHours")] = efficientHours;
    StudyPlan[QStringLiteral("EfficientDays")] = efficientDays;
    StudyPlan[QStringLiteral("AverageHours")] = averageHours;
    StudyPlan[QStringLiteral("AverageDays")] = averageDays;
    StudyPlan[QStringLiteral("MoreHours")] = moreHours;
    StudyPlan[QStringLiteral("MoreDays")] = moreDays;
}
