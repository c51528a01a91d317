/*
 * Shows the licence agreement in a read-only text box and formats it by searching the finished
 * text. The constructor takes the program's name, has AgreementText write it into the template,
 * loads the result as plain text and then lays bold or underline over the title and the headings.
 * The template and Headings are tied only by their wording, so a heading reworded in one must be
 * reworded in the other.
 */
#include "about/cc_EULA.h"

#include "about/AboutPageParts.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

// Each heading stands alone on its line; no heading's words occur in the text before it.
const QString Template = QStringLiteral(
    "[ActiveApp] End User License Agreement (EULA)\n"
    "Scope of License\n"
    "This agreement grants you a non-transferable licence to install and use [ActiveApp] on computers that you own or "
    "control, for your own study by one person \u2013 you \u2013 and for no other purpose.\n"
    "\n"
    "You may not lend, rent, lease, sell, redistribute or sublicense the program or its question bank. You may not copy, "
    "decompile, reverse engineer, disassemble, attempt to derive the source code of, modify, or create derivative works "
    "of the program, any updates, or any part of them.\n"
    "\n"
    "Consent to Use of Data\n"
    "You agree that the maker may collect and use the technical information you choose to send, such as error reports, "
    "corrections and model answers, to improve its products. Your study data stays on your computers; nothing is sent "
    "without your action.\n"
    "\n"
    "Termination\n"
    "This licence is effective until terminated. Your rights under it end automatically, without notice from the maker, "
    "if you fail to comply with any of its terms. Upon its termination you shall cease all use of the program and "
    "destroy all copies, full or partial, of it.\n"
    "\n"
    "External Services\n"
    "The program may link to web sites and services of other parties. The maker does not control them and is not "
    "responsible for their content or availability; your use of such external services is at your own risk and "
    "subject to their own terms.\n"
    "\n"
    "No Warranty\n"
    "The program and its content are provided \u201cas is\u201d, with all faults and without warranty of any kind. The maker "
    "does not warrant that the content is complete or correct, that the program will meet your requirements, or that "
    "its operation will be uninterrupted or free of errors.\n"
    "\n"
    "Limitation of Liability\n"
    "To the extent not prohibited by law, in no event shall the maker be liable for personal injury, examination "
    "results, or any incidental, special, indirect or consequential damages arising out of your use of, or inability "
    "to use, the program, however caused. This limitation of liability applies even if the maker has been advised "
    "of the possibility of such damages.");

} // namespace

const QStringList& cc_EULA::Headings()
{
    // The search for these is case-sensitive, so each must match its line in Template letter for
    // letter. That also keeps "external services" in the prose from being taken for the heading
    // "External Services". An entry found nowhere simply gets no underline.
    static const QStringList headings = {QStringLiteral("Scope of License"),   QStringLiteral("Consent to Use of Data"),
                                         QStringLiteral("Termination"),        QStringLiteral("External Services"),
                                         QStringLiteral("No Warranty"),        QStringLiteral("Limitation of Liability")};
    return headings;
}

QString cc_EULA::AgreementText(const QString& programName)
{
    // The replacement works in place, so it is done on a copy and Template keeps its placeholders
    // for the next call. Every placeholder is replaced, in the title as well as in the prose.
    return QString(Template).replace(QLatin1String("[ActiveApp]"), programName);
}

cc_EULA::cc_EULA(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_EULA"));
    AboutPageParts::Page page(*this);
    mText = new QTextEdit(this);
    mText->setObjectName(QStringLiteral("ta_EULA"));
    mText->setReadOnly(true);
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mText->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: black; }"));
    QFont font = mText->font();
    font.setPointSize(10);
    mText->setFont(font);
    page.Place(mText, QRect(0, 0, AboutPageParts::PageWidth, AboutPageParts::PageHeight), AboutPageParts::All);

    const QString name = Module_Global::App_().Name;
    const QString text = AgreementText(name);
    // This has to come before the styling, because setting plain text replaces the whole document.
    // The same string is searched below, so an index found in it is also a position in the
    // document.
    mText->setPlainText(text);
    // Positions count characters, so the typographic marks in the prose shift nothing.
    auto style = [&](const QString& part, bool bold) {
        // Only the first occurrence is found and styled; later ones stay plain.
        const qsizetype start = text.indexOf(part);
        if (start < 0)
            return;
        QTextCursor cursor(mText->document());
        // The first call puts both ends of the selection at the start, and the second moves only
        // the free end. "Termination" found at position p is thus selected from p to p + 11.
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + part.size()), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        if (bold)
            format.setFontWeight(QFont::Bold);
        else
            format.setFontUnderline(true);
        // Merging changes only the property set above, so the 10-point size and the other
        // attributes stay as they were.
        cursor.mergeCharFormat(format);
    };
    // The title is built from the same name that went into the template, otherwise it would not be
    // found.
    style(name + QStringLiteral(" End User License Agreement (EULA)"), true);
    for (const QString& heading : Headings())
        style(heading, false);
    mText->moveCursor(QTextCursor::Start);
}
