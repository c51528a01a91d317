/*
 * Builds one fixed study-note page as a string, so tests and screenshots have the same content on
 * each run. The loaded template is filled in steps: first the sheet, then the group links, then
 * the concept links, and last the section holding the concepts. Two loaded globals, StudyNoteHTML
 * and StudyNoteCSS, supply the page frame and its sheet, so both have to be loaded before the
 * call.
 */
#include "SamplePages.h"

#include "html/Module_Web.h"

using namespace Module_Web;

QString SampleStudyNotePage()
{
    // The steps below edit a copy, so StudyNoteHTML keeps its placeholders for the next page.
    QString page = StudyNoteHTML;
    ReplaceFirst(page, QStringLiteral("/*[css]*/"), StudyNoteCSS);
    ReplaceFirst(page, QStringLiteral("<!--[cgNavBlock]-->"),
                 QStringLiteral("<li><a href='#CG1'>Chemical control</a></li>\n<li><a href='#CG2'>Mechanics</a></li>"));
    // The class of a concept link is the id of its group, as in CG1 for concepts 7 and 8.
    ReplaceFirst(page, QStringLiteral("<!--[cNavBlock]-->"),
                 QStringLiteral("<li><a class='CG1' href='#C7'>Peripheral chemoreceptors</a></li>\n"
                                "<li><a class='CG1' href='#C8'>Central chemoreceptors</a></li>\n"
                                "<li><a class='CG2' href='#C9'>Compliance</a></li>"));
    // The ids 7 and 8 given to ConceptPackage are the numbers in the links #C7 and #C8 above.
    ReplaceFirst(page, QStringLiteral("<!--[conceptBlock]-->"),
                 QStringLiteral("<section id='CG1'><h1>Chemical control</h1>\n") +
                     ConceptPackage(QStringLiteral("7"), QStringLiteral("Peripheral chemoreceptors"), QString(),
                                    QStringLiteral("<p>The carotid and aortic bodies sense the <b>arterial oxygen tension</b>. "
                                                   "Their blood flow is about 2 L/100 g/min.</p><ul><li>Type I glomus cells</li>"
                                                   "<li>Respond within seconds</li></ul>"),
                                    QString(), QString(), QString(), QString(), QString(), QString(), QString()) +
                     ConceptPackage(QStringLiteral("8"), QStringLiteral("Central chemoreceptors"), QString(),
                                    QStringLiteral("<p>Near the ventral surface of the medulla; they respond to the pH of the "
                                                   "cerebrospinal fluid; see <a class='gotosection' data-conceptid='9'>compliance</a>.</p><table><tr><th>Stimulus</th><th>Response</th></tr>"
                                                   "<tr><td>Rising PaCO2</td><td>Ventilation rises</td></tr></table>"),
                                    QString(), QString(), QString(), QString(), QString(), QString(), QString()) +
                     QStringLiteral("<br><br><br></section>\n"));
    return page;
}

