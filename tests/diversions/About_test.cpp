// The About window and its pages: the one window, its segments and pages, the texts built from
// the edition, the agreement's styling and the credits read from the shipped database.

#include "support/TarnwickTest.h"

#include "about/SourceList.h"
#include "about/cc_About.h"
#include "about/cc_Attributions.h"
#include "about/cc_EULA.h"
#include "about/cc_Version.h"
#include "about/win_About.h"
#include "application/App.h"
#include "app/Module_Preferences.h"
#include "controls/HyperLinkLabel.h"
#include "controls/SegmentedButton.h"
#include "platform/Clock.h"
#include "platform/Sqlite.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Starts the program for each test and removes the shared About window afterwards, so no test sees
// a window or page left by another.
class AboutTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
    }
    void TearDown() override
    {
        // The window outlives the test that opened it, so it is deleted directly; a deferred
        // delete would need events that nobody delivers here. topLevelWidgets() returns its own
        // list, so deleting while walking it does not upset the loop.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<win_About*>(window))
                delete window;
        TarnwickTest::TearDown();
    }
    // Every row's first-column text, children indented by two blanks.
    static QStringList Rows(const SourceList& list)
    {
        QStringList rows;
        // Lists rows in the order of AllRows. A heading and the credits under it come out without
        // indent because both are top-level rows; only expanded details have a parent.
        for (QTreeWidgetItem* row : list.AllRows())
            rows << (row->parent() ? QStringLiteral("  ") : QString()) + row->text(0);
        return rows;
    }
};

TEST_F(AboutTest, OneWindowWithFourSegmentsEachBuildingAFreshPage)
{
    win_About& window = win_About::Instance();
    EXPECT_EQ(&win_About::Instance(), &window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" About Tarnwick"));
    EXPECT_EQ(window.size(), QSize(850, 550));
    EXPECT_EQ(window.SegmentCaptions(), (QStringList{"About", "Attributions", "Version", "EULA"}));
    EXPECT_EQ(window.SegmentWidth(), 131);
    ASSERT_TRUE(qobject_cast<cc_About*>(window.DisplayContainer()));

    // A QPointer turns null when its widget is destroyed, which lets the loop see that a page is
    // really released.
    QPointer<QWidget> previous = window.DisplayContainer();
    // The order is deliberate: segment 0 is already showing, so its press has to replace the page
    // with another of the same kind, and segment 3 comes twice to show that an earlier page is not
    // kept for reuse.
    for (const auto& [index, name] : {std::pair{0, "cc_About"}, {3, "cc_EULA"}, {2, "cc_Version"}, {3, "cc_EULA"}, {1, "cc_Attributions"}}) {
        window.AboutSegmentedButton_Pressed(index);
        QWidget* shown = window.DisplayContainer();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->objectName(), QLatin1String(name));
        // Compared before the deferred deletes run, while the old page still holds its address;
        // afterwards a new widget could land on the same one.
        EXPECT_NE(shown, previous.data());
        // Widgets given to deleteLater go only when this event is delivered, and no event loop
        // runs in the test, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(previous.isNull()) << "the page before is released";
        // Exactly one page is in the panel.
        EXPECT_EQ(window.AboutPagePanel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        previous = shown;
    }

    // The segments are push buttons filling the row; a click on one shows its page and keeps it
    // pressed in.
    auto* segments = window.findChild<SegmentedButton*>(QStringLiteral("AboutSegmentedButton"));
    ASSERT_TRUE(segments);
    // The window has not been shown, so its layout has not been worked out yet; without this the
    // buttons would still have their default sizes.
    segments->layout()->activate();
    const QList<QPushButton*> buttons = segments->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (QPushButton* button : buttons)
        EXPECT_EQ(button->geometry().size(), QSize(131, 24)) << button->text().toStdString();
    buttons.at(2)->click();
    ASSERT_TRUE(window.DisplayContainer());
    EXPECT_EQ(window.DisplayContainer()->objectName(), QStringLiteral("cc_Version"));
    // The loop above ended on segment 1, so the click has to press in segment 2 and let go of the
    // former one.
    EXPECT_TRUE(buttons.at(2)->isChecked());
    EXPECT_FALSE(buttons.at(1)->isChecked());

    // Centred over the main window, truncating halves.
    QWidget main;
    main.setGeometry(100, 50, 1180, 700);
    // The window is 850 by 550. Over a main window of 1180 by 700 at (100, 50), x is 100 + 330 / 2
    // = 265 and y is 50 + 150 / 2 = 125. One pixel more width gives 331 / 2, cut to 165, so x
    // stays 265.
    window.CentreOver(&main);
    EXPECT_EQ(window.pos(), QPoint(265, 125));
    main.setGeometry(100, 50, 1181, 700);
    window.CentreOver(&main);
    EXPECT_EQ(window.pos().x(), 265);

    // Closed, the next use opens a new window on the About page.
    QPointer<win_About> closed = &window;
    // Closing leads to a deferred delete, so the reference called window must not be used after
    // the events below are sent; Instance() then has to build another one.
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(qobject_cast<cc_About*>(win_About::Instance().DisplayContainer()));
}

TEST_F(AboutTest, TheMenuItemOpensTheWindowOverTheMainWindow)
{
    ASSERT_TRUE(App::Instance()->AboutItem_Action());
    bool found = false;
    // Searches the open windows instead of calling Instance(), which would create the window and
    // so hide a menu action that opened nothing.
    for (QWidget* window : QApplication::topLevelWidgets())
        found = found || (qobject_cast<win_About*>(window) && window->isVisible());
    EXPECT_TRUE(found);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

TEST_F(AboutTest, AboutPageTextsFollowTheirLayout)
{
    const QString method = cc_About::StudyMethodText(QStringLiteral("Tarnwick"));
    const QStringList lines = method.split(QLatin1Char('\n'));
    // One opening line, six numbered steps, a blank line and a closing line make nine.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("I have designed Tarnwick ")));
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char(':')));
    for (int step = 1; step <= 6; ++step)
        EXPECT_TRUE(lines[step].startsWith(QStringLiteral("%1. ").arg(step))) << step;
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_FALSE(lines[8].isEmpty());
    EXPECT_EQ(method.count(QStringLiteral("Tarnwick")), 1);

    const QString author = cc_About::AuthorText(QStringLiteral("Tarnwick"), QStringLiteral("help@x.example"));
    // Paragraphs are separated by a blank line, so the split has to give exactly two, each holding
    // its own part of the text.
    const QStringList paragraphs = author.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0].count(QStringLiteral("Tarnwick")), 1);
    EXPECT_EQ(paragraphs[1], QStringLiteral("For any feedback or support, please contact me at help@x.example"));

    cc_About page;
    // Here the page is built with the edition's own name and address, not with the ones passed to
    // the functions above.
    EXPECT_TRUE(page.IntroLabel1()->text().endsWith(QStringLiteral("me at support@tarnwick.example")));
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("WhippingManCanvas"))->size(), QSize(100, 75));
}

TEST_F(AboutTest, TheAgreementHasTheNameTwiceItsTitleBoldAndEachHeadingUnderlinedOnce)
{
    cc_EULA page;
    const QTextDocument& document = *page.ta_EULA()->document();
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tarnwick End User License Agreement (EULA)\nScope of License\n")));
    // One of the two is in the title; the other shows that the placeholder in the body was filled
    // in as well.
    EXPECT_EQ(text.count(QStringLiteral("Tarnwick")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("[ActiveApp]")));
    EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 20);
    EXPECT_TRUE(page.ta_EULA()->isReadOnly());

    // Which characters are bold and which underlined, as runs of text.
    QStringList bold, underlined;
    // A fragment is a run of text with one format. Collecting whole runs means a title only partly
    // bold, or a heading underlined one character too far, gives a different string and fails the
    // comparison.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Tests for bold or heavier, so a weight above Bold would also be caught where it does
            // not belong.
            if (fragment.charFormat().fontWeight() >= QFont::Bold)
                bold << fragment.text();
            if (fragment.charFormat().fontUnderline())
                underlined << fragment.text();
        }
    EXPECT_EQ(bold, QStringList{QStringLiteral("Tarnwick End User License Agreement (EULA)")});
    // Compares the order as well as the texts: the runs have to follow one another as Headings()
    // lists them.
    EXPECT_EQ(underlined, cc_EULA::Headings());
    // Typographic marks before a heading do not shift it: every underline lies on its own line.
    for (const QString& heading : cc_EULA::Headings()) {
        // Finds the first occurrence, so a heading's words must not appear earlier in the running
        // text. The title opens the document, so a character before the heading can be read.
        const qsizetype at = text.indexOf(heading);
        EXPECT_EQ(text.at(at - 1), QLatin1Char('\n')) << heading.toStdString();
        // mid() gives an empty string at the end of the text, where at() would read past it.
        EXPECT_EQ(text.mid(at + heading.size(), 1), QStringLiteral("\n"));
    }
    EXPECT_TRUE(text.contains(QChar(0x2013)));
}

TEST_F(AboutTest, TheVersionPageShowsVersionBuildDateCopyrightAndAgreement)
{
    const QDateTime built(QDate(2024, 3, 1), QTime(14, 5, 9));
    const QStringList lines = cc_Version::BuildText(built, 2026, QLocale(QLocale::English, QLocale::UnitedKingdom),
                                                    QStringLiteral("https://www.tarnwick.example"))
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Version 2.19.0"));
    EXPECT_EQ(lines[1], QStringLiteral("Build Date 1 Mar 2024"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\u00A9 Copyright 2026 ")));
    EXPECT_FALSE(lines[3].isEmpty());
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_EQ(lines[5], QStringLiteral("https://www.tarnwick.example"));
    EXPECT_TRUE(lines[6].isEmpty());
    EXPECT_TRUE(lines[7].contains(QStringLiteral("End User License Agreement")));
    EXPECT_EQ(cc_Version::MediumDate(built.date(), QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("Mar 1, 2024"));
    EXPECT_EQ(cc_Version::SpacedName(QStringLiteral("Tarn")), QStringLiteral("T  a  r  n"));
    // Two blanks go between characters and a blank in the name counts as one, so a and b end up 2
    // + 1 + 2 = 5 blanks apart. What the leading blank produces is trimmed away.
    EXPECT_EQ(cc_Version::SpacedName(QStringLiteral(" a b")), QStringLiteral("a     b"));
    EXPECT_EQ(cc_Version::SpacedName(QString()), QString());

    // The page takes this year from the program's clock.
    Clock::SetNow([] { return QDateTime(QDate(2031, 1, 1), QTime(0, 1)); });
    cc_Version page;
    Clock::SetNow({});
    EXPECT_TRUE(page.lbl_Build()->text().contains(QStringLiteral("\u00A9 Copyright 2031 ")));
}

TEST_F(AboutTest, TheAttributionsPageCreditsTheCollegeAndLinksItsSources)
{
    EXPECT_EQ(cc_Attributions::CollegeCredit(QStringLiteral("DUZOR Curriculum"), 2026),
              QStringLiteral("The Learning Objectives are modified from the DUZOR Curriculum. These and the Examiners Reports are "
                             "gratefully reproduced with permission of the Dederodazi vez Ade Zirizez Iradaza ru Zerudazoraror. \n\n"
                             "\u00A9 Copyright 2026 \u2013 Dederodazi vez Ade Zirizez Iradaza ru Zerudazoraror. All rights reserved."));
    cc_Attributions page;
    // isVisible() is true only when the whole chain of parents is shown, so without this every
    // label would count as hidden.
    page.show();
    // Three model-answer sources in this edition; the fourth place stays empty.
    for (int index = 0; index < 3; ++index) {
        EXPECT_TRUE(page.LinkHyperLinkLabel(index)->isVisible()) << index;
        EXPECT_FALSE(page.LinkHyperLinkLabel(index)->TargetURL.isEmpty());
    }
    // The fourth label exists even without a source, so it can be asked for its visibility.
    EXPECT_FALSE(page.LinkHyperLinkLabel(3)->isVisible());
    EXPECT_EQ(page.LinkHyperLinkLabel(0)->text(), QStringLiteral("Primary Notes Online"));
    EXPECT_EQ(page.ModelAnswerbodyLabel()->text(),
              QStringLiteral("The model answers are submitted by users of Tarnwick or are linked to the external websites:"));
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(page.LOResourceHyperLinkLabel(index)->isVisible());
}

TEST_F(AboutTest, TheCreditsListComesFromTheShippedDatabaseGroupedByKind)
{
    cc_Attributions page;
    SourceList& list = *page.AttributionsSourceList();
    EXPECT_EQ(Rows(list), (QStringList{"FONT", "DejaVu fonts (used when installed)", "LIBRARY", "Flite speech synthesis", "OpenSSL",
                                       "Qt 6", "Qt WebEngine (Chromium)", "SQLite", "PICTURE", "Category and navigation icons",
                                       "SOUND", "One Person Cheering", "Sad Trombone", "Whip Crack"}));
    // Headings take up top-level places of their own: FONT is 0, its font 1, LIBRARY 2, the speech
    // library 3 and OpenSSL 4.
    QTreeWidgetItem* openSSL = list.topLevelItem(4);
    EXPECT_EQ(openSSL->text(1), QStringLiteral("The OpenSSL Project Authors"));

    // Expanding adds four details; collapsing and expanding again still shows four.
    openSSL->setExpanded(true);
    openSSL->setExpanded(false);
    // Expanding is what adds the details, so doing it twice would give eight rows if they were
    // added again each time.
    openSSL->setExpanded(true);
    ASSERT_EQ(openSSL->childCount(), 4);
    EXPECT_EQ(openSSL->child(0)->text(0), QStringLiteral("Item: OpenSSL"));
    EXPECT_EQ(openSSL->child(1)->text(0), QStringLiteral("Author: The OpenSSL Project Authors"));
    EXPECT_EQ(openSSL->child(2)->text(0), QStringLiteral("License: Apache License 2.0"));
    EXPECT_EQ(openSSL->child(3)->text(0), QStringLiteral("Source: https://www.openssl.org/source/"));
    // Headings and details are never selected; a click on a detail opens its link.
    EXPECT_FALSE(list.topLevelItem(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(openSSL->child(2)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(openSSL->flags() & Qt::ItemIsSelectable);
    // Emitting the signal directly runs the click handling without needing the row's place on
    // screen. The licence row shows only a name, so its address has to be kept apart from its
    // text; the source row shows its address.
    emit list.itemClicked(openSSL->child(2), 0);
    emit list.itemClicked(openSSL->child(3), 0);
    EXPECT_EQ(desktop->openedURLs, (QStringList{"https://www.apache.org/licenses/LICENSE-2.0", "https://www.openssl.org/source/"}));
}

TEST_F(AboutTest, EveryCreditIsReadInFullInItsCellAndItsTooltip)
{
    cc_Attributions page;
    page.resize(850, 500);
    page.show();
    SourceList& list = *page.AttributionsSourceList();
    // Opens one credit, so that detail rows are measured too and not just headings and credits.
    list.topLevelItem(3)->setExpanded(true);
    // Lets the layout settle after showing and expanding; cell and column sizes read earlier could
    // be out of date.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(list.font());
    // A cell's text wrapped in its cell less the cell's margins (three pixels a side).
    const auto fits = [&](const QTreeWidgetItem* row, int column, int left, int width) {
        const QRect cell = list.visualItemRect(row);
        const int room = width - left - 6;
        const QRect needed = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, row->text(column));
        return needed.width() <= room && needed.height() <= cell.height();
    };
    int rows = 0;
    for (const QTreeWidgetItem* row : list.AllRows()) {
        SCOPED_TRACE(row->text(0).toStdString());
        // Depth starts at 1 because top-level rows are also set in by one step, which leaves room
        // for the expansion arrow.
        int depth = 1;
        for (const QTreeWidgetItem* parent = row->parent(); parent; parent = parent->parent())
            ++depth;
        const int indent = depth * list.indentation();
        // A row spanning both columns has the width of the whole viewport. It is left out of the
        // count and the tooltip checks, which concern credits in two columns.
        if (row->isFirstColumnSpanned()) {
            EXPECT_TRUE(fits(row, 0, indent, list.viewport()->width()));
            continue;
        }
        ++rows;
        EXPECT_TRUE(fits(row, 0, indent, list.header()->sectionSize(0)));
        EXPECT_TRUE(fits(row, 1, 0, list.header()->sectionSize(1)));
        EXPECT_EQ(row->toolTip(0), row->text(0));
        EXPECT_EQ(row->toolTip(1), row->text(1));
    }
    // The shipped list has ten credits, so this fails if the loop met only spanning rows.
    EXPECT_GE(rows, 10);
}

TEST_F(AboutTest, TheCreditsFilterKindsAndFaultyFiles)
{
    const QString path = TempRoot() + QStringLiteral("/Attributions.db");
    {
        // The connection lives only inside this block, so the file is written and let go before
        // the page opens it.
        auto db = Sqlite::Connection::Open(path, QByteArray(), true);
        db->Execute(QStringLiteral("CREATE TABLE Attributions (Attr_ID INTEGER PRIMARY KEY, Type TEXT, Item TEXT, ItemLink TEXT, "
                                   "Author TEXT, AuthorLink TEXT, License TEXT, LicenseLink TEXT, Source TEXT, Apps TEXT)"));
        // Type, item and the list of programs. An entry counts when that list contains brevlo in
        // lower case, anywhere in the text: xbrevlox is kept, while BREVLO and a null list are
        // dropped.
        const char* rows[][3] = {{"Sound", "Bell", "kestrel,brevlo"}, {"sound", "Anvil", "brevlo"}, {"Sound", "Gong", "BREVLO"},
                                 {"Icon", "Star", nullptr},           {"", "Loose", "xbrevlox"}, {nullptr, "Null kind", "brevlo"}};
        // A null pointer becomes an SQL NULL, distinct from the empty text of the Loose row, so
        // both forms of a missing kind are tried.
        for (const auto& row : rows)
            db->Execute(QStringLiteral("INSERT INTO Attributions (Type, Item, Apps) VALUES (?, ?, ?)"),
                        {row[0] ? QVariant(QString::fromLatin1(row[0])) : QVariant(), QString::fromLatin1(row[1]),
                         row[2] ? QVariant(QString::fromLatin1(row[2])) : QVariant()});
    }
    cc_Attributions page;
    // The page loaded the shipped credits when it was built; clearing them leaves only the rows of
    // the load under test.
    page.AttributionsSourceList()->clear();
    page.LoadAttributions(path);
    // No kind first and without a heading; kinds differing in case share one; "BREVLO" is not ours.
    EXPECT_EQ(Rows(*page.AttributionsSourceList()), (QStringList{"Null kind", "Loose", "SOUND", "Bell", "Anvil"}));
    // Null kind is 0, Loose 1, the SOUND heading 2 and Bell 3.
    QTreeWidgetItem* bell = page.AttributionsSourceList()->topLevelItem(3);
    bell->setExpanded(true);
    // Bell has no licence, yet its row appears with an empty value, so the details keep their
    // fixed positions.
    EXPECT_EQ(bell->child(2)->text(0), QStringLiteral("License: "));

    for (const QString& bad : {TempRoot() + QStringLiteral("/missing.db"), TempRoot() + QStringLiteral("/damaged.db")}) {
        // The first name is never created, so opening it finds no file; the second is filled with
        // 4096 letters, which is no SQLite database.
        if (bad.endsWith(QLatin1String("damaged.db")))
            WriteFile(bad, QByteArray(4096, 'x'));
        page.AttributionsSourceList()->clear();
        page.LoadAttributions(bad);
        const QStringList rows = Rows(*page.AttributionsSourceList());
        // A failed load puts its message into the list as the only row, and the last check
        // confirms that no dialog was raised for it.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first().startsWith(QStringLiteral("The list of credits is not available: "))) << rows.first().toStdString();
    }
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

} // namespace
