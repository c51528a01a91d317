/*
 * Builds one HTML page from the contributor tables and shows it in a viewer that fills the About
 * page. ContributorsHTML runs two queries, one for the group links and one for the contributor
 * links and sections, and puts the results into the study-note template. Names made of CG and the
 * group's id tie a group's link, its contributors' links and its section together. The constructor
 * sets up the viewer before LoadContributors hands it the page.
 */
#include "about/cc_Contributors.h"

#include "about/AboutPageParts.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

QString cc_Contributors::ContributorsHTML()
{
    QString groups;
    if (auto rows = Module_Database::SelectRecordset(QStringLiteral(
            "SELECT ContributorGroup_ID AS CG_ID, GroupTitle AS CG_Title FROM ContributorGroups WHERE TRUE ORDER BY SortIndex"))) {
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext())
            groups += QStringLiteral("<li><a href='#CG") + Module_Web::Escaped(rows->Text(QStringLiteral("CG_ID"))) + QStringLiteral("'>")
                + Module_Web::Escaped(rows->Text(QStringLiteral("CG_Title"))) + QStringLiteral("</a></li>\n");
    }

    QString contributors;
    QString content;
    // Gives one row per contributor, repeating the group's id and title on each.
    if (auto rows = Module_Database::SelectRecordset(QStringLiteral(
            "SELECT g.ContributorGroup_ID AS CG_ID, g.GroupTitle AS CG_Title, c.Contributor_ID, c.ContributorTitle, c.Content, "
            "c.Image1Base64, c.Image2Base64, c.Image3Base64, c.Image4Base64, c.Image5Base64 "
            "FROM ContributorGroups g INNER JOIN Contributors c ON c.ContributorGroup_fID = g.ContributorGroup_ID WHERE TRUE "
            "ORDER BY g.SortIndex, c.SortIndex"))) {
        QString previousGroup;
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext()) {
            auto text = [&](const char* column) { return rows->Text(QLatin1String(column)); };
            const QString group = text("CG_ID");
            // Group 3 and contributor 12 give the classes CG3 and hidden and the target #C12;
            // ContributorBlock gets the same contributor id for the content.
            contributors += QStringLiteral("<li><a class='CG") + Module_Web::Escaped(group) + QStringLiteral(" hidden' href='#C")
                + Module_Web::Escaped(text("Contributor_ID")) + QStringLiteral("'>") + Module_Web::Escaped(text("ContributorTitle"))
                + QStringLiteral("</a></li>\n");
            // A new id closes the open section, if there is one, and starts the next, so a group's
            // rows must arrive together; the sort by g.SortIndex sees to this while groups have
            // different values.
            if (group.compare(previousGroup, Qt::CaseInsensitive) != 0) {
                if (!previousGroup.isEmpty())
                    content += QStringLiteral("<br><br><br></section>\n");
                content += QStringLiteral("<section id='CG") + Module_Web::Escaped(group) + QStringLiteral("'><h1>")
                    + Module_Web::Escaped(text("CG_Title")) + QStringLiteral("</h1>\n");
                previousGroup = group;
            }
            content += Module_Web::ContributorBlock(text("Contributor_ID"), text("ContributorTitle"), text("Content"), text("Image1Base64"),
                                                    text("Image2Base64"), text("Image3Base64"), text("Image4Base64"), text("Image5Base64"));
        }
        // The loop closes a section when the next one starts, so the last is still open here.
        content += QStringLiteral("<br><br><br></section>\n");
    }

    QString page = Module_Web::StudyNoteHTML;
    Module_Web::ReplaceFirst(page, QStringLiteral("/*[css]*/"), Module_Web::StudyNoteCSS);
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[cgNavBlock]-->"), groups);
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[cNavBlock]-->"), contributors);
    // The contributors' content goes in last, so no later replacement searches through it.
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[conceptBlock]-->"), content);
    return page;
}

cc_Contributors::cc_Contributors(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Contributors"));
    AboutPageParts::Page page(*this);
    mViewer = new AutoFocusHTMLViewer(this, QStringLiteral("hv_Contributors"));
    mViewer->AllowWebpageDisplay = true;
    mViewer->AutoFocusOn = false;
    // The box is the whole 850 by 500 design page with all four edges held, so the viewer follows
    // the page's size.
    page.Place(mViewer, QRect(0, 0, AboutPageParts::PageWidth, AboutPageParts::PageHeight), AboutPageParts::All);
    LoadContributors();
}

void cc_Contributors::LoadContributors()
{
    Module_Web::LoadInAppData(*mViewer, ContributorsHTML(), QStringLiteral("Contributors.html"));
}
