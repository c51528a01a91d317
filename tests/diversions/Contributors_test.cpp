// The contributors page built from the shipped question bank.

#include "mainwindow/MainWindowTestSupport.h"

#include "about/cc_Contributors.h"
#include "bridge/AutoFocusHTMLViewer.h"

namespace {

// Adds nothing to the main window fixture and just gives the test its own suite name.
class ContributorsTest : public MainWindowTest::Fixture {};

TEST_F(ContributorsTest, GroupsContributorsAndSectionsFillTheStudyNoteTemplate)
{
    OpenProgram();
    const QString page = cc_Contributors::ContributorsHTML();
    // Groups are numbered as CG1, CG2 and so on, and these ids join a link to its section.
    EXPECT_TRUE(page.contains(QStringLiteral("<li><a href='#CG1'>Question Writers</a></li>\n<li><a href='#CG2'>Reviewers</a></li>\n"
                                             "<li><a href='#CG3'>Software</a></li>\n")));
    // Contributors are numbered straight through and not afresh in each group, so the first one in
    // CG2 is C3. The class names the group a link belongs to.
    EXPECT_TRUE(page.contains(QStringLiteral("<li><a class='CG1 hidden' href='#C1'>Dr Wren Albury</a></li>\n"
                                             "<li><a class='CG1 hidden' href='#C2'>Dr Okoro Lindqvist</a></li>\n"
                                             "<li><a class='CG2 hidden' href='#C3'>The Pinewood Study Group</a></li>\n")));
    // One section per group with contributors; the empty group has a link and no section.
    EXPECT_EQ(page.count(QStringLiteral("<section id='CG")), 2);
    EXPECT_FALSE(page.contains(QStringLiteral("<section id='CG3'")));
    EXPECT_TRUE(page.contains(QStringLiteral("<section id='CG1'><h1>Question Writers</h1>\n<div id='C1'><h2 id='H1'>Dr Wren Albury</h2>")));
    EXPECT_EQ(page.count(QStringLiteral("<br><br><br></section>\n")), 2);
    // The picture token took its picture.
    EXPECT_FALSE(page.contains(QStringLiteral("{{img1}}")));
    EXPECT_TRUE(page.contains(QStringLiteral("data:image/png;base64,iVBORw0KGgo")));
    // A placeholder still in the page would mean that its part was never filled in.
    for (const char* placeholder : {"/*[css]*/", "<!--[cgNavBlock]-->", "<!--[cNavBlock]-->", "<!--[conceptBlock]-->"})
        EXPECT_FALSE(page.contains(QLatin1String(placeholder))) << placeholder;

    cc_Contributors shown;
    // The page loads in the background, so its name can be checked only once loading has finished.
    EXPECT_TRUE(WaitFor([&] { return shown.hv_Contributors()->DocumentCompletedLoading; }));
    EXPECT_TRUE(shown.hv_Contributors()->CurrentPage(QStringLiteral("Contributors.html")));
}

} // namespace
