/*
 * Builds the HTML of the one-time notice boxes for objectives, MCQs, SAQs, vivas and study notes,
 * each governed by its own preference flag. A public function names its flag and a content
 * function; the flag is read, the content is put into the shared box template and the flag is set
 * to "0", so the next call gives an empty text. Study notes can also split this into two calls:
 * one builds the box and leaves the flag alone, the other clears it.
 */
#include "pages/topics/Module_ModalBox.h"

#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "html/Module_Web.h"
#include "store/Module_BuildSettings.h"

namespace Module_ModalBox {

namespace {

// Shared ending of the objectives, SAQ and viva notices; the MCQ and study-note texts go without
// it.
QString CopyrightParagraph()
{
    return QStringLiteral("<p><em>") + Module_Global::CollegeCopyrightNotice(QStringLiteral("<br>")) +
           QStringLiteral("</em></p>");
}

// The stored flag as the original truth-value reading took it: "1", any other non-zero number
// or "True" is due; "0", "False" and anything else is shown.
bool NoticeDue(const QString& key)
{
    // Trimmed first, so that " true " is due just as "True" is.
    const QString text = Module_Preferences::Store().Text(key).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double value = text.toDouble(&number);
    // The number flag rules out text such as "yes" or an empty value, which does not parse. "0.0"
    // parses but equals 0, so it is not due either, while "-1" is.
    return number && value != 0;
}

// The box with `content` while the preference key says it is due.
template <typename Content>
QString PendingNotice(const QString& key, Content content)
{
    // The empty text tells the caller that nothing is due; Notice relies on it to leave the flag
    // alone.
    if (!NoticeDue(key))
        return {};
    // Works on a copy, so the shared template keeps its placeholder for the next box.
    QString box = Module_Web::ModalBoxHTML;
    const QString placeholder = QStringLiteral("<!--[ModalContent]-->");
    const qsizetype at = box.indexOf(placeholder);
    // The content function runs only here, when the notice is due and the template has the
    // placeholder. Replacing by position touches the first occurrence only and does not search the
    // inserted text again. Without a placeholder the template comes back unchanged.
    if (at >= 0)
        box.replace(at, placeholder.size(), content());
    return box;
}

// The same, used up as soon as the box is built.
template <typename Content>
QString Notice(const QString& key, Content content)
{
    QString box = PendingNotice(key, content);
    // The flag is cleared before the caller receives the box, so a caller that drops the result
    // loses the notice until the flag is set again.
    if (!box.isEmpty())
        Module_Preferences::Store().Set(key, QStringLiteral("0"));
    return box;
}

// Declared ahead because NoticeSN and PendingNoticeSN take its address before the definition
// further down. Both unnamed namespace blocks are the same namespace within this file, so the two
// declarations name one function.
QString StudyNoteNoticeContent();

} // namespace

QString NoticeLO()
{
    return Notice(QStringLiteral("FirstOpenLO"), [] {
        return QStringLiteral("<ul><li>These Learning Objectives have been adapted from the ") +
               Module_BuildSettings::CollegeCurriculumVersion() +
               QStringLiteral("</li>"
                              "<li>Some of the Learning Outcomes have been split when they contained multiple topics</li>"
                              "<li>Tick off the Learning Objectives as you complete them</li>"
                              "<li>This should be the backbone of monitoring your study progress</li></ul>") +
               CopyrightParagraph();
    });
}

QString NoticeMCQ()
{
    // The linked site's address and name come from the edition settings, and the program name from
    // the application object, so the wording follows them without a change here.
    return Notice(QStringLiteral("FirstOpenMCQ"), [] {
        return QStringLiteral("<p>I think the best way to prepare for the MCQ paper is to: "
                              "<ol><li>Read around on a topic</li>"
                              "<li>Use this MCQ section to test the depth of your knowledge of the topic</li>"
                              "<li>Similarly, use the <a href='") +
               Edition::LOBlogHomePage().toHtmlEscaped() + QStringLiteral("' target='_blank'>") +
               Edition::Settings().loBlogName.toHtmlEscaped() +
               QStringLiteral("</a> "
                              "questions to test your knowledge</li></ol></p>"
                              "<p>If you can consistently score >70% then your depth of knowledge is probably adequate</p>"
                              "<p><em>Notice<br>DUZOR discourages candidates from documenting and distributing remembered MCQs "
                              "as this may hamper the integrity of the exam process and allow unequal access to resources. "
                              "No further MCQs will be added to the ") +
               Module_Global::App_().Name + QStringLiteral(" database.</em></p>");
    });
}

QString NoticeSAQ()
{
    return Notice(QStringLiteral("FirstOpenSAQ"), [] {
        return QStringLiteral(
                   "<ul><li>The Examiners Reports are an invaluable resource. However, keep in mind that they were "
                   "never intended to represent ideal model answers. Just because the examiner has commented on something, "
                   "it doesn't necessarily mean that is what they are looking for.</li>"
                   "<li>The plethora of available model answers are another excellent resource. They can be a great time saver, "
                   "but don't assume that they are all good answers - most are, but some are really bad</li>"
                   "<li>I recommend against using a generic answer template for all questions - your answer structure should "
                   "be tailored to specifically answer the question asked</li></ul>") +
               CopyrightParagraph();
    });
}

QString NoticeViva()
{
    // One flag serves all callers, so the first one to ask uses up the notice for the rest.
    return Notice(QStringLiteral("FirstOpenViva"), [] {
        return QStringLiteral("<ul><li>These Viva opening questions have been taken from the DUZOR Examiner's Reports</li>"
                              "<li>Anything that can be asked in the Short Answer Questions can also be asked as a viva</li>"
                              "<li>This section will give you an idea of the common opening questions</li>"
                              "<li>I hope that you can see that pretty much every topic comes out in every sitting</li>"
                              "<li>Therefore, you should not leave any gaps in your knowledge!</li></ul>") +
               CopyrightParagraph();
    });
}

QString NoticeSN() { return Notice(QStringLiteral("FirstOpenSN"), &StudyNoteNoticeContent); }

// Leaves the flag set, so repeated calls keep returning the box until NoticeSNShown is called.
QString PendingNoticeSN() { return PendingNotice(QStringLiteral("FirstOpenSN"), &StudyNoteNoticeContent); }

// Completes PendingNoticeSN by writing the same key and value that Notice would; the key must stay
// identical in all three study-note functions.
void NoticeSNShown() { Module_Preferences::Store().Set(QStringLiteral("FirstOpenSN"), QStringLiteral("0")); }

namespace {

QString StudyNoteNoticeContent()
{
    // The text is finished HTML with entities such as &nbsp; and goes into the box as it is;
    // escaping it would show the tags to the reader.
    return QStringLiteral(
        "<p>These notes are my attempt to:</p>\n"
        "<ul>\n"
        "<li>Present concepts in a way that makes them easier to understand and remember</li>\n"
        "<li>Highlight&nbsp;the most important points that you will be expected to know and explain</li>\n"
        "<li>Provide a convenient resource when it comes to quickly revising&nbsp;a topic</li>\n"
        "</ul>\n"
        "<p>They are NOT:</p>\n"
        "<ul>\n"
        "<li>Comprehensive</li>\n"
        "<ul><li>I encourage you to read around widely, using a range of sources</li></ul>\n"
        "<li>100% accurate</li>\n"
        "<ul><li>These notes are not peer reviewed &ndash; I&rsquo;m sure there are things that I have oversimplified "
        "or plain gotten wrong</li></ul>\n"
        "<li>For everyone</li>\n"
        "<ul><li>Obviously I summarise notes in a way that makes sense to me</li>\n"
        "<li>The best way to study is to read from a few sources until you understand the concepts to your own level "
        "of satisfaction, then write your own summary notes. They should highlight the key points that YOU need to "
        "know, and prompt YOU to remember the points that YOU keep forgetting</li></ul>\n"
        "</ul>");
}

} // namespace

} // namespace Module_ModalBox
