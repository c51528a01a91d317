/*
 * Explains where the model answers come from and lets the user choose how PDFs open. The
 * constructor builds the controls, fills them from the current edition and binds the handlers
 * last, so filling them runs no handler. The PDF choice travels both ways: the menu's handler
 * passes it to Module_Global, and a watch on the preference brings the menu into line with it.
 */
#include "settings/cc_ModelAnswers.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "controls/EdgeLocks.h"
#include "controls/ProgramPopupMenu.h"
#include "settings/SettingsTab.h"
#include "updates/DownloadWindow.h"

#include <QLabel>
#include <QPushButton>

namespace {

// ModelAnswerText searches for these placeholders literally, and for the second to fourth together
// with the comma and space before them, so a change to the punctuation here must be made there
// too.
const QString kModelAnswerText =
    QStringLiteral("The [MA1], [MA2], [MA3], [MA4] model answers are links to the respective websites.\r\r"
                   "The User Submitted SAQ model answers and Question Supplements are hosted on the [ActiveApp] website.\r\r"
                   "You can download all the PDFs, which will be saved into the [ActiveApp] Resources folder, so that you "
                   "can view them offline.");

const QString kPDFText =
    QStringLiteral("Some resources are in PDF format. In some circumstances, they may not display properly due to "
                   "incompatibilities with the Operating System and third party plugins.\r\r"
                   "If you are having problems \u2013 or simply prefer it, eg you want to open multiple answers simultaneously "
                   "\u2013 you can open PDFs externally instead.");

} // namespace

// The array is taken by reference, so the compiler accepts exactly four sources; an unused one is
// passed as an empty string.
QString cc_ModelAnswers::ModelAnswerText(const QString (&sources)[4], const QString& programName)
{
    QString text = kModelAnswerText;
    text.replace(QStringLiteral("[MA1]"), sources[0]);
    // The comma belongs to the placeholder it precedes, so an empty name removes both: A, empty,
    // C, D gives "A, C, D".
    for (int k = 2; k <= 4; ++k) {
        const QString& name = sources[k - 1];
        text.replace(QStringLiteral(", [MA%1]").arg(k), name.isEmpty() ? QString() : QStringLiteral(", ") + name);
    }
    text.replace(QStringLiteral("[ActiveApp]"), programName);
    // Paragraphs are kept apart by carriage returns; a label breaks lines at line feeds.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

cc_ModelAnswers::cc_ModelAnswers(QWidget* parent) : QWidget(parent)
{
    EdgeLocks& locks = SettingsTab::Prepare(*this, "cc_ModelAnswers");
    auto label = [&](const char* name, const QString& text, const QRect& box, bool bold, bool wraps) {
        return SettingsTab::Label(*this, locks, name, text, box, bold, wraps);
    };

    mTitle = label("AccountSettingsModelAnswerTitleLabel", QStringLiteral("Model Answers & Question Supplements"),
                   QRect(20, 20, 470, 20), true, false);
    mModelAnswerText = label("AccountSettingsModelAnswerLabel", QString(), QRect(20, 41, 470, 139), false, true);
    mDownload = SettingsTab::PushButton(*this, locks, "AccountSettingsModelAnswerPushButton", QStringLiteral("Download"),
                                        QRect(410, 180, 80, 20));
    mPDFTitle = label("AccountSettingsPDFTitleLabel", QStringLiteral("PDF Handling"), QRect(20, 232, 123, 20), true, false);
    // Works on a copy, as replace changes the string in place and the constant must stay as it is.
    mPDFText = label("AccountSettingsPDFLabel", QString(kPDFText).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                     QRect(20, 252, 470, 111), false, true);
    mPDFChoice = label("AccountSettingsPDFChoiceLabel", QStringLiteral("Open PDFs"), QRect(238, 363, 77, 20), false, false);
    mPDFMenu = new ProgramPopupMenu(this);
    mPDFMenu->setObjectName(QStringLiteral("AccountSettingsPDFPopupMenu"));
    locks.Lock(mPDFMenu, QRect(327, 364, 163, 20), EdgeLocks::Left | EdgeLocks::Top);
    // The button was created before the menu and would come first in the tab order; this puts the
    // menu ahead of it.
    setTabOrder(mPDFMenu, mDownload);

    // The openings.
    const AppClass& app = Module_Global::App_();
    QString sources[4];
    // The keys count from 1 and the array from 0. An edition without one of the keys gets an empty
    // name, which ModelAnswerText leaves out.
    for (int k = 1; k <= 4; ++k) {
        const auto found = app.ModelAnswers.find(QStringLiteral("ModelAnswer%1Name").arg(k));
        sources[k - 1] = found == app.ModelAnswers.end() ? QString() : found->second;
    }
    mModelAnswerText->setText(ModelAnswerText(sources, app.Name));
    mPDFMenu->addItem(QStringLiteral("Internally"));
    mPDFMenu->addItem(QStringLiteral("Externally"));
    // The row number carries the meaning: row 0 is inside the program, row 1 outside. The order of
    // the two addItem calls, this line, the watch and the handler must agree.
    mPDFMenu->SetListIndexOnly(Module_Global::OpenPDFsExternal() ? 1 : 0);
    // A choice made elsewhere (the menu) moves the menu without being taken for the user's.
    Module_Preferences::Watch(this, QStringLiteral("OpenPDFsExternal"),
                              [this](const QJsonValue&) { mPDFMenu->SetListIndexOnly(Module_Global::OpenPDFsExternal() ? 1 : 0); });

    connect(mPDFMenu, &ProgramPopupMenu::ChangeTriggered, this,
            GuardedInt([this](int row) { AccountSettingsPDFPopupMenu_ChangeTriggered(row); }));
    connect(mDownload, &QPushButton::clicked, this, Guarded([this] { AccountSettingsModelAnswerPushButton_Pressed(); }));
}

void cc_ModelAnswers::AccountSettingsPDFPopupMenu_ChangeTriggered(int row)
{
    // Any other row, such as a negative one for no selection, leaves the setting as it is.
    if (row == 0 || row == 1)
        Module_Global::SetOpenPDFsExternal(row == 1);
}

void cc_ModelAnswers::AccountSettingsModelAnswerPushButton_Pressed() { DownloadWindow::OpenDownloadWindow(); }
