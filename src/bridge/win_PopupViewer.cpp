/*
 * Fills the study-note template with one concept or keyword and shows it in a frameless window.
 * PopulateConcept and PopulateSAQKeyword build the body markup; ShowPage puts it and the style
 * sheet into the page from PopupTemplate and loads the result into the viewer. When the viewer
 * reports the document complete, FitContent asks the page for its height, and the answer resizes
 * and recentres the window. The window may have closed and deleted itself by then, so the answer
 * is guarded.
 */
#include "bridge/win_PopupViewer.h"

#include "app/Module_Global.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/PopOver.h"
#include "html/Module_Web.h"
#include "lookups/Module_Database_Lookups.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QWebEnginePage>
#include <QRegularExpression>
#include <algorithm>
#include <QVBoxLayout>

win_PopupViewer::win_PopupViewer(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("win_PopupViewer"));
    // The object is deleted when it closes, so it has to be created with new, and a pointer kept
    // to it must be a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(600, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mViewer = new AutoFocusHTMLViewer(this, QStringLiteral("hv_Popup"));
    mViewer->AllowWebpageDisplay = true;
    mViewer->AutoFocusOn = false;
    layout->addWidget(mViewer);
    connect(mViewer, &AutoFocusHTMLViewer::PostDocComplete, this, [this] { FitContent(); });
    // A borderless window has no close box of its own.
    mClose = new QToolButton(this);
    mClose->setObjectName(QStringLiteral("ClosePopupButton"));
    mClose->setText(QStringLiteral("\u2715"));
    mClose->setToolTip(QStringLiteral("Close (Esc)"));
    mClose->setAutoRaise(true);
    mClose->setCursor(Qt::PointingHandCursor);
    mClose->setFixedSize(24, 24);
    mClose->setStyleSheet(QStringLiteral("QToolButton { color: #444; background: rgba(255, 255, 255, 200); border: none; "
                                         "border-radius: 12px; font-size: 14px; } QToolButton:hover { background: #ddd; }"));
    connect(mClose, &QToolButton::clicked, this, &QWidget::close);
    Module_Global::CloseOnEscape(*this);
}

void win_PopupViewer::resizeEvent(QResizeEvent* event)
{
    // The close button lies over the viewer and outside the layout, so it is placed again here on
    // each resize: at a width of 600 its left edge is 600 - 24 - 20 = 556. The constructor sets
    // the size before mClose exists, which works because Qt holds back the resize event of a
    // hidden widget until it is shown.
    QWidget::resizeEvent(event);
    // Clear of the page's scroll bar.
    mClose->move(width() - mClose->width() - 20, 4);
    mClose->raise();
}

void win_PopupViewer::FitContent()
{
    // The root element is as tall as what the page holds, margins included, whatever the
    // window's height.
    const QPointer<win_PopupViewer> self(this);
    // The script runs in the page's own process and answers later, so the window's size is
    // unchanged when this call returns.
    mViewer->page()->runJavaScript(QStringLiteral("Math.ceil(document.documentElement.getBoundingClientRect().height)"),
                                   [self](const QVariant& answer) {
                                       bool ok = false;
                                       const int wanted = answer.toInt(&ok);
                                       // A script that gives no number leaves ok false, and the
                                       // window then keeps the size it has.
                                       if (!self || !ok || wanted <= 0)
                                           return;
                                       // The limit is three quarters of the screen's free height
                                       // but not less than mTallest: 1080 free pixels allow 810,
                                       // while 500 would give 375 and so stay at 400. The limit
                                       // therefore stays above 60, as std::clamp needs its bounds
                                       // in order.
                                       int tallest = self->mTallest;
                                       if (const QScreen* screen = self->screen())
                                           tallest = std::max(tallest, screen->availableGeometry().height() * 3 / 4);
                                       // With a limit of 810, a page 30 high gives 60, one of 300
                                       // gives 300 and one of 2000 gives 810.
                                       self->setFixedSize(self->width(), std::clamp(wanted, 60, tallest));
                                       // A resize keeps the top left corner where it was, so the
                                       // window has to be centred again.
                                       self->Centre();
                                   });
}

void win_PopupViewer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    CloseWhenDeactivated(*this, event, mWasActive);
}

void win_PopupViewer::Centre()
{
    Module_Global::CentreOverMainWindow(*this);
}

QString win_PopupViewer::PopupTemplate()
{
    // Works on a copy, so the shared template keeps its study-note body. The match is greedy and
    // spans lines: it runs from the first start mark to the last end mark and takes both marks
    // with it. A template without the marks comes back with only its line ends changed.
    QString page = Module_Web::StudyNoteHTML;
    page.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression body(QStringLiteral("<!--\\[StudyNoteStart\\]-->.*<!--\\[StudyNoteEnd\\]-->"),
                                         QRegularExpression::DotMatchesEverythingOption);
    page.remove(body);
    return page;
}

QString win_PopupViewer::TitleCase(const QString& text)
{
    // Only the first character of a word is changed and the rest stays as typed: "heart RATE"
    // becomes "Heart RATE". Words are parted by white space alone, so "self-test" becomes
    // "Self-test", and in "(acute) pain" the bracket counts as the first character, which gives
    // "(acute) Pain".
    QString result = text;
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

void win_PopupViewer::ShowPage(const QString& content)
{
    QString page = PopupTemplate();
    // Only the first occurrence is replaced, and a placeholder that the page lacks is passed over.
    auto replaceFirst = [&page](const QString& placeholder, const QString& with) {
        const qsizetype at = page.indexOf(placeholder);
        if (at >= 0)
            page.replace(at, placeholder.size(), with);
    };
    replaceFirst(QStringLiteral("<!--[RelatedConceptBlock]-->"), content);
    replaceFirst(QStringLiteral("/*[css]*/"), Module_Web::StudyNoteCSS);
    Module_Web::LoadInAppData(*mViewer, page, QStringLiteral("TempConceptNewWindow.html"));
}

void win_PopupViewer::PopulateConcept(qint64 conceptId)
{
    // The window is shown whether or not the concept is found; without a row no page is loaded by
    // this call.
    Centre();
    Sqlite::Connection& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    auto rows = main.Select(QStringLiteral("SELECT Concept_ID, ConceptTitle, Diagram1Name, ConceptContent1, Diagram2Name, "
                                           "ConceptContent2, Diagram3Name, ConceptContent3, Diagram1Base64, Diagram2Base64, "
                                           "Diagram3Base64 FROM Concepts WHERE Concept_ID =  ?"),
                            {conceptId});
    if (!rows->EndOfFile()) {
        auto text = [&rows](const char* column) { return rows->Text(QLatin1String(column)); };
        // The title is plain text and is escaped here. The contents and diagrams go to
        // ConceptPackage as they are stored.
        const QString content =
            QStringLiteral("<div class='stickyheader'>") + Module_Web::Escaped(text("ConceptTitle")) + QStringLiteral("</div>\n") +
            QStringLiteral("<div id='conceptnewwindow' style='margin:1em;font-size:0.9em;'>\n") +
            Module_Web::ConceptPackage(QString::number(conceptId), QString(), text("Diagram1Name"), text("ConceptContent1"),
                                       text("Diagram2Name"), text("ConceptContent2"), text("Diagram3Name"),
                                       text("ConceptContent3"), text("Diagram1Base64"), text("Diagram2Base64"),
                                       text("Diagram3Base64")) +
            QStringLiteral("</div>");
        ShowPage(content);
    }
    show();
    raise();
    activateWindow();
}

void win_PopupViewer::PopulateSAQKeyword(const QString& keyword)
{
    // Until the page tells its height.
    setFixedSize(600, 120);
    Centre();
    const auto keywords = Module_Database::KeywordDict();
    // The lookup uses the keyword exactly as it came; TitleCase is applied to the heading alone.
    const QString meaning = RequireObject(keywords.get(), "Module_Database.KeywordDict")->Lookup(keyword, QString());
    // The keyword arrives from the page: it is shown as text, never as markup.
    const QString content = QStringLiteral("<div class='stickyheader'>") + Module_Global::HTMLify(TitleCase(keyword), false, false) +
                            QStringLiteral("</div>\n") +
                            QStringLiteral("<div id='saqkeyword' style='margin:1em;font-size:0.9em;'>\n") + QStringLiteral("<p>") +
                            Module_Global::HTMLify(meaning, false, false) + QStringLiteral("</p>") + QStringLiteral("</div>");
    ShowPage(content);
    show();
    raise();
    activateWindow();
}
