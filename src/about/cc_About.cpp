/*
 * Lays out the first About page from fixed design boxes, with the program's name and support
 * address taken from AppClass. The constructor asks the two static text methods for the long
 * passages, has a temporary Page helper make and place the labels, and adds a canvas that paints
 * the picture itself. The settings are read once, during construction, so a later change to them
 * does not reach the labels.
 */
#include "about/cc_About.h"

#include "about/AboutPageParts.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "platform/Errors.h"

#include <QLabel>
#include <QPainter>

namespace {

// The picture at the foot of the page, stretched to the canvas whatever its proportions.
class WhippingManCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The picture is looked up at each paint instead of being kept, and passes through
        // RequireObject before it is dereferenced below.
        const QImage* picture = RequireObject(WhippingMan(), "WhippingMan");
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Width and height scale separately: in the 100 by 75 design box, a 400 by 200 picture
        // shrinks to a quarter across and three eighths down.
        painter.drawImage(QRect(0, 0, width(), height()), *picture, picture->rect());
    }
};

} // namespace

QString cc_About::StudyMethodText(const QString& programName)
{
    // The labels show plain text, so line breaks have to be newline characters; markup would
    // appear as typed.
    const QString end = QStringLiteral("\n");
    return QStringLiteral("I have designed ") + programName
        + QStringLiteral(" so that trainees can study for the primary examination the way that worked for me:") + end
        + QStringLiteral("1. Plan a study timetable that leaves time for setbacks and for revision, and keep to it.") + end
        + QStringLiteral("2. For each topic, first read through the learning objectives, look over the SAQs and skim the MCQs to "
                         "judge what must be known and in how much detail.")
        + end
        + QStringLiteral("3. Study the topic from a range of sources, and tick off each learning objective once you have fulfilled it.")
        + end
        + QStringLiteral("4. Distil your study notes to their key points on flashcards, for quick revision in the last weeks.") + end
        + QStringLiteral("5. Practise exam technique: timed answers, random practice SAQ papers and all the MCQs you can find.") + end
        + QStringLiteral("6. Once the written paper is done, practise for the viva, which needs a different approach from "
                         "written SAQs.")
        + end + end
        + QStringLiteral("There are no shortcuts. Borrowing someone else's notes, skipping your own flashcards or learning model "
                         "answers by rote only postpones the work. Do it once, and do it right.");
}

QString cc_About::AuthorText(const QString& programName, const QString& supportEmail)
{
    return QStringLiteral("I am an anaesthetist who sat the primary examination not so long ago and wrote the study aids I wished I "
                          "had had. This version of ")
        + programName
        + QStringLiteral(" was written while I was learning to program, so it may still hold faults that nobody has found yet.")
        + QStringLiteral("\n\n") + QStringLiteral("For any feedback or support, please contact me at ") + supportEmail;
}

cc_About::cc_About(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_About"));
    const AppClass& app = Module_Global::App_();
    // The helper ends with this constructor; the labels stay, because they are children of this
    // widget.
    AboutPageParts::Page page(*this);
    mIntro = page.Label(QStringLiteral("IntroLabel"), StudyMethodText(app.Name), QRect(20, 50, 810, 247), AboutPageParts::LeftTopRight);
    page.Label(QStringLiteral("AboutTheProgramLabel"), QStringLiteral("The Program"), QRect(20, 20, 100, 20), AboutPageParts::LeftTop, true);
    page.Label(QStringLiteral("AboutTheProgrammerLabel"), QStringLiteral("The Programmer"), QRect(20, 309, 120, 20),
               AboutPageParts::LeftTop, true);
    QLabel* procrastination = page.Label(QStringLiteral("ProcrastinationLabel"), QStringLiteral("Now stop procrastinating and get back to study!"),
                                         QRect(261, 460, 327, 20), AboutPageParts::LeftBottom);
    // Label aligns its text to the top left, so centring has to come after that call.
    procrastination->setAlignment(Qt::AlignCenter);
    mIntro1 = page.Label(QStringLiteral("IntroLabel1"), AuthorText(app.Name, app.SupportEmail), QRect(20, 339, 810, 92),
                         AboutPageParts::LeftTopRight);
    auto* canvas = new WhippingManCanvas(this);
    canvas->setObjectName(QStringLiteral("WhippingManCanvas"));
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    // The picture's box starts at 425 and the author label's ends at 339 + 92 = 431; the canvas is
    // created later and so is stacked above the label. Its bottom, 425 + 75, meets the page height
    // of 500.
    page.Place(canvas, QRect(176, 425, 100, 75), AboutPageParts::RightBottom);
}
