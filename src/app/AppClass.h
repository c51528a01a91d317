#pragma once
// The settings of this edition of the program, built once at start-up.

#include "app/ThemeValues.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>

namespace Module_Global {
enum class AppEnum : int { DUZOR = 0 };
}

class AppClass {
public:
    enum class URL : int {
        SendUpdate = 0, ModelAnswerUpload = 2, ModelAnswerLinkSubmit = 3,
        MCQUpdateSubmit = 4, TideVersions = 5, QuestionSupplements = 7
    };
    enum class CategoryIcon : int { Cat0 = 0, Cat1 = 1, Cat2 = 2, Cat3 = 3 };
    using Picture = const QImage*;

    AppClass(QString name, Module_Global::AppEnum type, QString supportEmail, QString databaseFilename,
             Module_Themes::Themes collegeTheme, QString collegeName, QString newSyllabus, QString website);

    // The category icon of a slot in a theme (the default set without one, or for a theme
    // without a set of its own); null for no picture.
    Picture Get(CategoryIcon slot, std::optional<Module_Themes::Themes> theme) const;
    // Throws KeyNotFoundError for a value never set.
    QString Get(URL value) const;
    void Set(URL value, const QString& address);

    void LoadCategoryIcons(Picture cat0, Picture cat1, Picture cat2, Picture cat3);
    void LoadCategoryIcons(Module_Themes::Themes theme, Picture cat0, Picture cat1, Picture cat2, Picture cat3);
    void LoadDefaultSelections(const QString& topicCat1, const QString& topicCat2, const QString& topicCat3,
                               const QString& topicCat4, const QString& category, const QString& tutorsCornerTopic);
    void LoadModelAnswers(const QString (&texts)[12]);
    void LoadStudyPlan(const QString& notice, int efficientHours, int efficientDays, int averageHours,
                       int averageDays, int moreHours, int moreDays);

    QString Name;
    Module_Global::AppEnum Type;
    QString SupportEmail;
    QString DatabaseFilename;
    Module_Themes::Themes CollegeTheme;
    QString CollegeName;
    QString NewSyllabus;
    QString Website;
    QString PHPPasskey;
    QString LOResource1Name, LOResource2Name, LOResource3Name;
    QString LOResource1ShortName, LOResource2ShortName, LOResource3ShortName;
    std::map<QString, QString> ModelAnswers;
    std::map<QString, QVariant> StudyPlan;
    std::map<QString, QString> DefaultSelections;

private:
    using IconSet = std::map<QString, Picture>;
    IconSet mDefaultIcons;
    std::map<int, IconSet> mThemeIcons;
    std::map<int, QString> URLs;
};
