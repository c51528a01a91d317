// The header and row blocks, byte for byte, with the edition settings of the test bundle
// (LO resources HP, BC, EM; model-answer sources PN, IM, VV and an empty fourth).

#include "html/Module_Web.h"
#include "html/Module_Web_Append.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "navigation/Module_Navigation.h"
#include "platform/Errors.h"
#include "support/TarnwickTest.h"
#include "themes/Module_Themes.h"

#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace Module_Web;

namespace {

class BlocksTest : public TarnwickTest {
protected:
    // Every test starts from the Classic theme. The theme decides the result pictures of an MCQ
    // row, so a theme left over from another test would change the expected text. InitializeThemes
    // comes before UseTheme, which looks the theme up among those it has set up.
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        Module_Themes::InitializeThemes();
        UseTheme(Module_Themes::Themes::Classic);
    }
    static void UseTheme(Module_Themes::Themes theme)
    {
        // Sets the shared current theme directly, without the settings page. at() throws for a
        // number without a theme, so a wrong value stops the test instead of leaving the old theme
        // in use.
        Module_Themes::CurrentTheme = Module_Themes::ThemeDictByValue.at(static_cast<int>(theme));
    }
    static void SetPreference(const char* key, const char* value)
    {
        Module_Preferences::Store().Set(QLatin1String(key), QLatin1String(value));
    }
};

// ---- Headers ----

TEST_F(BlocksTest, CategoryHeaderIsCapitalisedAndEscaped)
{
    // The text is put in capitals first and escaped afterwards. The other way round `&amp;` would
    // become `&AMP;`. The number passed in is joined to the class name, so 2 gives
    // categoryheader2.
    EXPECT_EQ(CategoryHeaderBlock(QStringLiteral("Heart & lungs"), 2),
              "<div class='categoryheader categoryheader2'>HEART &amp; LUNGS</div>\n");
}

TEST_F(BlocksTest, TopicAndSubtopicHeaders)
{
    // A line break becomes `<br>` and the newline itself stays after it. The apostrophe is escaped
    // too, because the rows put texts into attributes that stand in single quotes. The counts are
    // written as 0 of 0 whatever the topic is.
    EXPECT_EQ(TopicHeaderBlock(QStringLiteral("Renal <Acid's>\nBase"), false),
              "<div class='topicheader'><span class='topicname'>Renal &lt;Acid&apos;s&gt;<br>\nBase</span>"
              "<span class='topiccompleted' data-completed='0' data-total='0'></span></div>\n");
    // The header leaves two divs open, the group and its table, and the rows of the subtopic are
    // meant to follow inside them. SubtopicHeaderClose, checked below, ends exactly these two, so
    // each header needs one close after its last row.
    EXPECT_EQ(SubtopicHeaderBlock(QStringLiteral("17"), QStringLiteral("Gas & flow")),
              "<div class='subtopicgroup' data-subtopicid='17'>\n"
              "<div class='subtopicheader' id='stid17'><span class='subtopicname'>Gas &amp; flow</span>"
              "<span class='subtopiccompleted' data-completed='0' data-total='0'></span></div>\n"
              "<div class='div-table'>\n");
    EXPECT_EQ(SubtopicHeaderClose(), "</div>\n</div>\n");
}

// `order` is the text stored as the preference SAQOrder, and `hidden` says whether both headers
// must be hidden under it on that page.
struct HidingCase {
    const char* name;
    Module_Navigation::PageEnum page;
    const char* order;
    bool hidden;
};

// Hiding needs both conditions, the SAQ page and an order by paper or pass rate. The first two
// cases meet both, and the last three miss one each: the order in the third, the page in the
// fourth and fifth. The second also shows that the stored order is compared without regard to
// case.
const HidingCase kHidingCases[] = {
    {"SAQ page by paper", Module_Navigation::PageEnum::SAQs, "Paper", true},
    {"SAQ page by pass rate, any case", Module_Navigation::PageEnum::SAQs, "passrate", true},
    {"SAQ page by subtopic", Module_Navigation::PageEnum::SAQs, "Subtopic", false},
    {"MCQ page by paper", Module_Navigation::PageEnum::MCQs, "Paper", false},
    {"global search by pass rate", Module_Navigation::PageEnum::GlobalSearch, "PassRate", false},
};

TEST_F(BlocksTest, HeadersHideOnlyOnTheSAQPageOrderedByPaperOrPassRate)
{
    for (const HidingCase& c : kHidingCases) {
        SCOPED_TRACE(c.name);
        // The builders read the selected page and the stored order themselves instead of taking
        // them as arguments, so both are set before each pair of headers is built.
        Module_Navigation::SelectedPage = c.page;
        SetPreference("SAQOrder", c.order);
        const QString topic = TopicHeaderBlock(QStringLiteral("T"), true);
        const QString subtopic = SubtopicHeaderBlock(QStringLiteral("3"), QStringLiteral("S"));
        // The second argument adds the bottom border in both forms. A hidden topic header gets the
        // class hiddensubtopic, and it must stand before the border class, as the text is compared
        // byte for byte.
        EXPECT_EQ(topic.startsWith(c.hidden ? "<div class='topicheader hiddensubtopic add-bottom-border'>"
                                            : "<div class='topicheader add-bottom-border'>"),
                  true)
            << topic.toStdString();
        // Subtopic headers hide through another class, nodisplay. Comparing with c.hidden checks
        // both directions: present when hidden and absent when not.
        EXPECT_EQ(subtopic.contains("<div class='subtopicheader nodisplay' id='stid3'>"), c.hidden);
    }
}

TEST_F(BlocksTest, GlobalSearchHeaders)
{
    // The kind is used twice: as given for the element's id, and turned into a title. `lo` in
    // small letters still finds its title, while the id keeps the small letters. The section's div
    // stays open for the results that follow.
    EXPECT_EQ(GlobalSearchHeader(QStringLiteral("lo")),
              "<div id='lo' class='globalsearchsection' data-sectionname='Learning Objectives'>\n"
              "<div class='globalsearchheader'><span class='globalsearchname'>Learning Objectives</span>"
              "<span class='globalsearchcompleted' data-completed='0' data-total='0'></span></div>\n");
    // An unknown kind isn't refused: it opens a section with an empty title and its own name as
    // id, as the last pair shows.
    const std::pair<const char*, const char*> titles[] = {{"SAQ", "Short Answer Questions"},
                                                          {"MCQ", "Multiple Choice Questions"},
                                                          {"Viva", "Vivas"},
                                                          {"Concept", "Concepts"},
                                                          {"Other", ""}};
    for (const auto& [kind, title] : titles)
        EXPECT_TRUE(GlobalSearchHeader(QLatin1String(kind))
                        .startsWith(QStringLiteral("<div id='%1' class='globalsearchsection' data-sectionname='%2'>")
                                        .arg(QLatin1String(kind), QLatin1String(title))))
            << kind;
}

// ---- Learning objectives ----

TEST_F(BlocksTest, LearningObjectiveRowWithEveryButton)
{
    // The count of 2 concepts gives the RC button, the missing second link leaves its cell empty,
    // and `1` ticks the box. The code is escaped both in its label and in the button's data, and
    // the & of the link becomes &amp;. The class of a resource button goes with its column, so the
    // third keeps button5 although the second is missing.
    EXPECT_EQ(LOBlock(10, QStringLiteral("55"), QStringLiteral("PH1.2'"), QStringLiteral("Describe & explain"),
                      QStringLiteral("1"), QStringLiteral("9"), 2, QString(), QStringLiteral("https://a.example/?x=1&y=2"),
                      QString(), QStringLiteral("https://c.example")),
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'><input type='checkbox' id='LORecord10' data-id='LO-55' "
              "data-subtopicid='9' checked></div>\n"
              "<div class='div-tablecell code'><label for='LORecord10'>PH1.2&apos;</label></div>\n"
              "<div class='div-tablecell LO'><label for='LORecord10'>Describe &amp; explain</label></div>\n"
              "<div class='div-tablecell quenta'><div class='tooltip'><button type='button' class='button button3 "
              "quentabutton' data-locode='PH1.2&apos;'>QU</button><span class='tooltiptext'>QUENTA</span></div>\n"
              "</div>\n"
              "<div class='div-tablecell loresource'><div class='tooltip'><button type='button' class='button button2 "
              "outputbutton' data-type='showurl' data-data='https://a.example/?x=1&amp;y=2'>HP</button>"
              "<span class='tooltiptext'>Harlow's Textbook of Physiology</span></div></div>\n"
              "<div class='div-tablecell loresource'></div>\n"
              "<div class='div-tablecell loresource'><div class='tooltip'><button type='button' class='button button5 "
              "outputbutton' data-type='showurl' data-data='https://c.example'>EM</button>"
              "<span class='tooltiptext'>Essentials of Clinical Measurement</span></div></div>\n"
              "<div class='div-tablecell rc'><div class='tooltip'><button type='button' class='button button1 rcbutton' "
              "data-loid='55'>RC</button><span class='tooltiptext'>Related Concepts</span></div></div>\n"
              "</div>");
}

TEST_F(BlocksTest, LearningObjectiveRowWithoutResourcesOrConcepts)
{
    // The names are cleared in the program's settings because the row takes its resource columns
    // from there. Links are still passed in, which shows that a resource without a name has no
    // column even when the objective has a link for it.
    AppClass& app = Module_Global::App_();
    app.LOResource1Name.clear();
    app.LOResource2Name.clear();
    app.LOResource3Name.clear();
    // Only the text `1` ticks the box; `0` and an empty text both leave it unticked.
    for (const char* completed : {"0", ""}) {
        const QString row = LOBlock(0, QStringLiteral("1"), QStringLiteral("C"), QStringLiteral("T"), QLatin1String(completed),
                                    QStringLiteral("2"), 0, QString(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
        EXPECT_FALSE(row.contains("checked"));
        EXPECT_FALSE(row.contains("loresource"));
        // The five cells are the box, the code, the objective, QUENTA and the related concepts.
        // With all three resources named there would be eight.
        EXPECT_EQ(row.count("<div class='div-tablecell"), 5);
        // Without concepts the cell is written all the same, only empty, so the columns of all
        // rows stay in line.
        EXPECT_TRUE(row.contains("<div class='div-tablecell rc'></div>\n</div>"));
        EXPECT_TRUE(row.contains("id='LORecord0'"));
    }
}

// ---- Vivas ----

TEST_F(BlocksTest, VivaRowOpeningAGroupWithAComment)
{
    // Position 1 in a group of 3 with a group id gives the button that opens the group, showing
    // the size 3. The digit at the end of the group class chooses the button's colour classes,
    // here qgb2. The comment needs room outside the row, so the entry closes the table, writes the
    // hidden block with the picture first, and opens a new table for the rows after it.
    EXPECT_EQ(VivaBlock(QStringLiteral("8"), QStringLiteral("2013A"), QStringLiteral("Topic"), QStringLiteral("Why <this>?"),
                        QStringLiteral("Line one\nLine two"), QStringLiteral("<img src='x'>"), QStringLiteral(" relatedquestion2"),
                        QStringLiteral("Qgroup-4"), 1, 3),
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'></div>\n"
              "<div class='div-tablecell vivapaper'>2013A</div>\n"
              "<div class='div-tablecell vivastem relatedquestion2'><button type='button' class='qgroupbutton qgb2 "
              "qgb2-active' data-caption='3' data-qgroupid='Qgroup-4' onclick='expandQuestionGroup(this)' >3</button>"
              "Why &lt;this&gt;?</div>\n"
              "<div class='div-tablecell showmorebutton'><button type='button' class='stickybutton rounded' "
              "onclick='toggleShowMore(this, \"comment8\")'>More</button></div>\n"
              "</div>\n"
              "</div>\n"
              "<div class='div-hidden' id='comment8'>\n"
              "<div class='div-table'>\n"
              "<div class='div-tablecell chkbox'></div>\n"
              "<div class='div-tablecell vivapaper'></div>\n"
              "<div class='div-tablecell vivastem relatedquestion2'>\n"
              "<div class='comment'>\n"
              "<div><img src='x'></div><p>Line one<br>\nLine two</p></div>\n"
              "</div>\n"
              "<div class='div-tablecell showmorebutton'></div>\n"
              "</div>\n"
              "</div>\n"
              "<div class='div-table'>\n");
}

// Each case names a piece the row must have and one it must not, so the cases can be read without
// a whole row for each.
struct VivaCase {
    const char* name;
    QString openingQuestion, comment, image, groupId;
    int position;
    const char* mustContain;
    const char* mustNotContain;
};

// The first case has a group id and position 1 but no question. The row then shows the topic in
// brackets, escaped, and drops the group class and the button as well. The button needs both a
// group id and position 1, and the last two cases lack one of these each.
const VivaCase kVivaCases[] = {
    {"no question shows the topic without group", "", "", "", "Qgroup-1", 1,
     "<div class='div-tablecell vivastem'>[A &amp; B]</div>\n", "qgroupbutton"},
    {"no comment nor image ends the row", "Q", "", "", "", 0,
     "<div class='div-tablecell showmorebutton'></div>\n</div>\n", "div-hidden"},
    {"image alone gives an empty paragraph", "Q", "", "<b>i</b>", "", 0, "<div><b>i</b></div><p></p></div>\n", "qgroupbutton"},
    {"first row without group id has no button", "Q", "", "", "", 1, "vivastem relatedquestion2'>Q</div>", "qgroupbutton"},
    {"later row of a group has no button", "Q", "", "", "Qgroup-1", 2, "vivastem relatedquestion2'>Q</div>", "qgroupbutton"},
};

TEST_F(BlocksTest, VivaRowEdges)
{
    for (const VivaCase& c : kVivaCases) {
        SCOPED_TRACE(c.name);
        // The topic, the group class and the size 4 are the same for all cases, so a difference
        // between rows comes from the fields of the case alone.
        const QString row = VivaBlock(QStringLiteral("5"), QStringLiteral("2010B"), QStringLiteral("A & B"), c.openingQuestion,
                                      c.comment, c.image, QStringLiteral(" relatedquestion2"), c.groupId, c.position, 4);
        EXPECT_TRUE(row.contains(QLatin1String(c.mustContain))) << row.toStdString();
        EXPECT_FALSE(row.contains(QLatin1String(c.mustNotContain))) << row.toStdString();
    }
}

// ---- SAQs ----

TEST_F(BlocksTest, PassRateTexts)
{
    // -1 stands for an unknown rate and shows a question mark, while 0 is a real rate and shows
    // 0.0%. There is always one decimal: 0.05 gives 5.0% and 0.004 gives 0.4%.
    const std::pair<double, const char*> cases[] = {
        {-1, "?"}, {0.456, "45.6%"}, {0.05, "5.0%"}, {1, "100.0%"}, {0, "0.0%"}, {0.004, "0.4%"}, {0.999, "99.9%"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(PassRateText(rate), QLatin1String(text)) << rate;
}

TEST_F(BlocksTest, SAQRowAsGroupHead)
{
    // The group button points to Qgroup-SAQRecord3, made from the record number 3, and the passed
    // Qgroup-99 appears nowhere. The fourth link is left out because the fourth source has no
    // name, while the second source has a name but no link and so keeps an empty cell. The
    // examiner's comment does not appear in the row, and the supplement only decides whether the
    // QS button is there.
    EXPECT_EQ(SAQBlock(3, QStringLiteral("41"), QStringLiteral("2013A 07"), QStringLiteral("Explain <x> & y's\nrole"), 0.456,
                       QStringLiteral("Examiner comment"), QStringLiteral("https://pn.example/a?b=1&c=2"), QString(),
                       QStringLiteral("v"), QStringLiteral("never shown"), QStringLiteral("supp.pdf"), 2, QStringLiteral("1"),
                       QStringLiteral("12"), false, QStringLiteral(" relatedquestion2"), true, QStringLiteral("Qgroup-99"), 3,
                       QStringLiteral("<img src='p'>")),
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'><input type='checkbox' id='SAQRecord3' data-id='SAQ-41' "
              "class='qgroupchkbox' data-subtopicid='12' checked></div>\n"
              "<div class='div-tablecell paperq'><label for='SAQRecord3'>2013A 07</label></div>\n"
              "<div class='div-tablecell SAQ relatedquestion2'><div class='rowline'><div class='rowtext'>"
              "<button type='button' class='qgroupbutton qgb2 qgb2-active' "
              "data-caption='3' data-qgroupid='Qgroup-SAQRecord3' onclick='expandQuestionGroup(this)' >3</button>"
              "<label for='SAQRecord3'>Explain &lt;x&gt; &amp; y&apos;s<br>\nrole<img src='p'></label></div>\n"
              "<div class='rowside'><div class='passrate'>45.6%</div>\n"
              "<div class='UEsaq'><div class='tooltip'><button type='button' class='icononly uebutton btn "
              "btn-default btn-sm' data-uetype='saq' data-id='41'><span class='glyphicon glyphicon-pencil'></span></button>"
              "<span class='tooltiptext'>Add a Resource</span></div></div>\n"
              "<div class='QS'><div class='tooltip'><button type='button' class='button button6 qsbutton' "
              "data-saqid='41'>QS</button><span class='tooltiptext'>Question Supplement</span></div></div>\n"
              "<div class='US'><div class='tooltip'><button type='button' class='button button5 mabutton' "
              "data-matype='us' data-link='41'>US</button><span class='tooltiptext'>User Submitted</span></div></div>\n"
              "<div class='MA1'><div class='tooltip'><button type='button' class='button button2 mabutton' "
              "data-matype='ma1' data-link='https://pn.example/a?b=1&amp;c=2'>PN</button>"
              "<span class='tooltiptext'>Primary Notes Online</span></div></div>\n"
              "<div class='MA2'></div>\n"
              "<div class='MA3'><div class='tooltip'><button type='button' class='button button4 mabutton' "
              "data-matype='ma3' data-link='v'>VV</button><span class='tooltiptext'>Viva Vault</span></div></div>\n"
              "<div class='ER'><div class='tooltip'><button type='button' class='button button1 mabutton' "
              "data-matype='er' data-link='41'>ER</button><span class='tooltiptext'>Examiner's Report</span></div></div>\n"
              "</div></div></div>\n"
              "</div>\n");
}

TEST_F(BlocksTest, SAQRowInTestMode)
{
    // Nearly everything is empty here, which shows the least an SAQ row can hold: every cell is
    // still written, only without its button. The rate of -1 gives the question mark.
    const QString row = SAQBlock(0, QStringLiteral("7"), QStringLiteral("P"), QStringLiteral("Q"), -1, QString(), QString(),
                                 QString(), QString(), QString(), QString(), 0, QStringLiteral("0"), QStringLiteral("0"), true,
                                 QString(), false, QString(), 0, QString());
    EXPECT_TRUE(row.contains("<div class='div-tablecell chkbox test-hidden testchkbox'><input type='checkbox' id='SAQRecord0' "
                             "data-id='SAQ-7' data-subtopicid='0'></div>\n"));
    EXPECT_TRUE(row.contains("<div class='div-tablecell paperq test-hidden'><label for='SAQRecord0'>P</label></div>\n"
                             "<div class='div-tablecell test-counter'><label for='SAQRecord0'>&nbsp;</label></div>\n"
                             "<div class='div-tablecell SAQ'><div class='rowline'><div class='rowtext'><label for='SAQRecord0'>Q"
                             "</label></div>\n<div class='rowside'><div class='passrate test-hidden'>?</div>\n"));
    EXPECT_TRUE(row.contains("<div class='QS test-hidden'></div>\n<div class='US test-hidden'></div>\n"));
    // In test mode a blank row follows each question, without a newline after it.
    EXPECT_TRUE(row.endsWith("</div>\n<div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div>"));
    // The ten are the box, the paper, the pass rate, the resource button, QS, US, three model
    // answers and ER. The fourth model answer has no name and so adds none.
    EXPECT_EQ(row.count(" test-hidden"), 10); // everything but the question and the counter
}

TEST_F(BlocksTest, SAQRowWithoutModelAnswerSourcesGoesFromUSToER)
{
    AppClass& app = Module_Global::App_();
    // A source is switched off by its empty name. Its key stays in the map, because the row
    // builder looks all four keys up.
    for (int k = 1; k <= 4; ++k)
        app.ModelAnswers[QStringLiteral("ModelAnswer%1Name").arg(k)].clear();
    // All four links are passed, yet none may show. The row belongs to a group but isn't its head,
    // so it keeps the colour class of the group and gets neither the button nor the group's id.
    const QString row = SAQBlock(1, QStringLiteral("2"), QStringLiteral("P"), QStringLiteral("Q"), 0, QStringLiteral("c"),
                                 QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3"), QStringLiteral("l4"), QString(),
                                 0, QString(), QStringLiteral("0"), false, QStringLiteral(" relatedquestion1"), false,
                                 QStringLiteral("Qgroup-1"), 2, QString());
    EXPECT_TRUE(row.contains("<div class='US'></div>\n<div class='ER'>"));
    // The search minds the case, so it finds the cells MA1 to MA4 but not the class mabutton,
    // which the ER button still has.
    EXPECT_FALSE(row.contains("MA"));
    EXPECT_FALSE(row.contains("qgroupbutton"));
    // The completed text is a null string here, which counts as not completed.
    EXPECT_FALSE(row.contains("checked"));
    EXPECT_FALSE(row.contains("Qgroup"));
    EXPECT_TRUE(row.contains("<div class='div-tablecell SAQ relatedquestion1'><div class='rowline'><div class='rowtext'><label"));
    EXPECT_TRUE(row.contains("<div class='passrate'>0.0%</div>"));
}

// ---- MCQs ----

TEST_F(BlocksTest, MCQEntryOutsideTestMode)
{
    // The stored choice is a small c and still ticks option C. That option has no text and is
    // written anyway, so the letters never move up. The paper is passed in but does not appear.
    // The reason stands after the closed table, and a new table is opened for the entries that
    // follow.
    EXPECT_EQ(MCQBlock(QStringLiteral("57"), QStringLiteral("2013A"), QStringLiteral("Which <one>?"), QStringLiteral("a & b"),
                       QStringLiteral("B"), QString(), QStringLiteral("D's"), QStringLiteral("E"), QStringLiteral("C"),
                       QStringLiteral("Because\nof x"), QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("6"), false,
                       QString()),
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'><input type='checkbox' id='MCQ-57' data-id='MCQ-57' data-subtopicid='6' "
              "data-answer='C' checked></div>\n"
              "<div class='div-tablecell mcquestion'><div class='rowline'><div class='rowtext'>Which &lt;one&gt;?</div>\n"
              "<div class='rowside'><div class='answer'>Answer: C</div>\n"
              "<div class='UEmcq'><div class='tooltip'><button type='button' class='icononly uebutton' "
              "data-uetype='mcq' data-id='57'><i class='material-icons'>create</i></button>"
              "<span class='tooltiptext'>Edit MCQ answer or reason</span></div>\n"
              "</div>\n"
              "<div class='reasonbutton'><button type='button' class='stickybutton' "
              "onclick='showReason(this, \"reason57\")'>Reason</button></div>\n"
              "<div class='emoji'><span class='emojispan'></span></div>\n"
              "</div></div></div>\n"
              "</div>\n"
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'></div>\n"
              "<div class='div-tablecell mcqoptions'>\n"
              "<div class='div-tablerow'>\n"
              "<div class='mcqrb'><input type='radio' name='selectedanswer57' value='A' data-mcqid='57' id='A57'>"
              "<label for='A57'>A.</label></div><div class='mcqstem'><label for='A57'>a &amp; b</label></div></div>\n"
              "<div class='div-tablerow'>\n"
              "<div class='mcqrb'><input type='radio' name='selectedanswer57' value='B' data-mcqid='57' id='B57'>"
              "<label for='B57'>B.</label></div><div class='mcqstem'><label for='B57'>B</label></div></div>\n"
              "<div class='div-tablerow'>\n"
              "<div class='mcqrb'><input type='radio' name='selectedanswer57' value='C' data-mcqid='57' id='C57' checked>"
              "<label for='C57'>C.</label></div><div class='mcqstem'><label for='C57'></label></div></div>\n"
              "<div class='div-tablerow'>\n"
              "<div class='mcqrb'><input type='radio' name='selectedanswer57' value='D' data-mcqid='57' id='D57'>"
              "<label for='D57'>D.</label></div><div class='mcqstem'><label for='D57'>D&apos;s</label></div></div>\n"
              "<div class='div-tablerow'>\n"
              "<div class='mcqrb'><input type='radio' name='selectedanswer57' value='E' data-mcqid='57' id='E57'>"
              "<label for='E57'>E.</label></div><div class='mcqstem'><label for='E57'>E</label></div></div>\n"
              "</div></div>\n"
              "</div>\n"
              "<div class='reason' id='reason57'><p>Because<br>\nof x</p></div>\n"
              "<div class='div-table'>\n");
}

TEST_F(BlocksTest, MCQEntryInTestModeWithPicture)
{
    // Without an answer the box carries an empty data-answer and the text says `none`. Without a
    // reason the button is missing, but its cell and an empty reason block are still written.
    const QString entry = MCQBlock(QStringLiteral("3"), QStringLiteral("P"), QStringLiteral("Q"), QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), QStringLiteral("0"), QString(), QStringLiteral("0"),
                                   true, QStringLiteral("<img src='q'>"));
    EXPECT_TRUE(entry.startsWith("<div class='div-tablerow'>\n<div class='div-tablecell chkbox test-hidden testchkbox'>"
                                 "<input type='checkbox' id='MCQ-3' data-id='MCQ-3' data-subtopicid='0' data-answer=''></div>\n"
                                 "<div class='div-tablecell test-counter'>&nbsp;</div>\n"
                                 "<div class='div-tablecell mcquestion'><div class='rowline'><div class='rowtext'>Q</div>\n"
                                 "<div class='rowside'><div class='answer'>Answer: none</div>\n"
                                 "<div class='UEmcq test-hidden'>"));
    EXPECT_TRUE(entry.contains("<div class='reasonbutton'></div>\n"));
    // The picture has a row of its own between the question and the options. In test mode that row
    // and the options row each get an empty counter cell, so they line up with the question's row,
    // which has the counter.
    EXPECT_TRUE(entry.contains("</div>\n<div class='div-tablerow'>\n<div class='div-tablecell chkbox'></div>\n"
                               "<div class='div-tablecell empty-test-counter'>&nbsp;</div>\n"
                               "<div class='div-tablecell mcqpicture'><img src='q'></div></div>\n"
                               "<div class='div-tablerow'>\n<div class='div-tablecell chkbox'></div>\n"
                               "<div class='div-tablecell empty-test-counter'>&nbsp;</div>\n"
                               "<div class='div-tablecell mcqoptions'>\n"));
    EXPECT_TRUE(entry.contains("<div class='reason' id='reason3'><p></p></div>\n"));
    // Only the box and the edit button are hidden in a test; the question, its answer cell and the
    // options are not.
    EXPECT_EQ(entry.count("test-hidden"), 2);
    // All five options are written even though each text is empty.
    EXPECT_EQ(entry.count("mcqrb"), 5);
    EXPECT_FALSE(entry.contains("checked"));
}

// The MCQ row as it was first written, line by line, each line joined apart: the row written
// straight into the page must match it byte for byte.
bool PlainSame(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The plain escape, with both flags off. The objective's text is the one field here written with
// the first flag on, and PlainLOBlock calls the long form for it.
QString HTMLify(const QString& text) { return Module_Global::HTMLify(text, false, false); }

// Puts both texts in as they are. What comes from stored data must be escaped by the caller, as is
// done for the links. The tip isn't escaped either, so the apostrophe of `Examiner's Report` stays
// bare, and the expected rows rely on that.
QString PlainTooltip(const QString& inner, const QString& tip)
{
    return QStringLiteral("<div class='tooltip'>") + inner + QStringLiteral("<span class='tooltiptext'>") + tip +
           QStringLiteral("</span></div>");
}

// Builds the expected row without calling the builder under test, so that a mistake can't hide in
// both. The paper is missing from the parameters because the row never shows it. When the row is
// meant to change, this must change with it, and the rows written out in full as well.
QString PlainMCQBlock(const QString& mcqId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage)
{
    QString entry;
    // Used without a check for null, so a current theme must be set, as SetUp and the tests see
    // to.
    const ThemeClass* theme = Module_Themes::CurrentTheme.get();
    const QString emoji = Module_Preferences::Store().Text(QStringLiteral("MCQEmoji"));
    QString happy;
    QString sad;
    // The order matters: the Daydream theme decides before the preference is looked at. With
    // Daydream and the preference Correct-Incorrect the pictures are the unicorns. If nothing
    // matches, both names stay empty and the empty span is written below.
    if (theme->ThemeEnum == Module_Themes::Themes::Daydream) {
        happy = QStringLiteral("unicorn-happy.png");
        sad = QStringLiteral("unicorn-sad.png");
    } else if (PlainSame(emoji, "Happy-Angry")) {
        happy = QStringLiteral("happy.png");
        sad = QStringLiteral("angry.png");
    } else if (PlainSame(emoji, "Correct-Incorrect")) {
        happy = QStringLiteral("mcq-correct.png");
        sad = QStringLiteral("mcq-incorrect.png");
    }

    // Both texts begin with a space because they are joined directly to a class name; without it
    // `chkbox test-hidden` would run together into one unknown class.
    const QString hidden = testMode ? QStringLiteral(" test-hidden") : QString();
    const QString testBox = testMode ? QStringLiteral(" testchkbox") : QString();

    entry += QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
    // The quote after the answer is closed before the tick is added, so ` checked` stands as an
    // attribute of its own. Only exactly `1` ticks the box; a stored `01` does not.
    entry += QStringLiteral("<div class='div-tablecell chkbox") + hidden + testBox + QStringLiteral("'><input type='checkbox' id='MCQ-") +
             mcqId + QStringLiteral("' data-id='MCQ-") + mcqId + QStringLiteral("' data-subtopicid='") + subtopicId +
             QStringLiteral("' data-answer='") + answer + QLatin1Char('\'') +
             (completed == QLatin1String("1") ? QStringLiteral(" checked") : QString()) + QStringLiteral("></div>") + QStringLiteral("\n");
    if (testMode)
        entry += QStringLiteral("<div class='div-tablecell test-counter'>&nbsp;</div>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='div-tablecell mcquestion'><div class='rowline'><div class='rowtext'>") + HTMLify(question) +
             QStringLiteral("</div>") + QStringLiteral("\n");
    // The cell for the reader says `none` when there is no answer, while the data-answer above
    // stays empty.
    entry += QStringLiteral("<div class='rowside'><div class='answer'>Answer: ") + (answer.isEmpty() ? QStringLiteral("none") : answer) +
             QStringLiteral("</div>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='UEmcq") + hidden + QStringLiteral("'>") +
             PlainTooltip(QStringLiteral("<button type='button' class='icononly uebutton' data-uetype='mcq' data-id='") + mcqId +
                         QStringLiteral("'><i class='material-icons'>create</i></button>"),
                     QStringLiteral("Edit MCQ answer or reason")) +
             QStringLiteral("\n");
    entry += QStringLiteral("</div>") + QStringLiteral("\n");
    // Without a reason only the button is left out. The cell stays, so the cells at the side of
    // the row are the same for every question.
    entry += QStringLiteral("<div class='reasonbutton'>") +
             (reason.isEmpty() ? QString()
                               : QStringLiteral("<button type='button' class='stickybutton' onclick='showReason(this, \"reason") +
                                     mcqId + QStringLiteral("\")'>Reason</button>")) +
             QStringLiteral("</div>") + QStringLiteral("\n");
    // An empty name for the happy picture stands for no pictures at all; the two names are always
    // set together.
    entry += QStringLiteral("<div class='emoji'>") +
             (happy.isEmpty() ? QStringLiteral("<span class='emojispan'></span>")
                              : QStringLiteral("<img class='img-hi5' src='Images/") + happy + QStringLiteral("' alt='") + happy +
                                    QStringLiteral("'><img class='img-idiot' src='Images/") + sad + QStringLiteral("' alt='") + sad +
                                    QStringLiteral("'>")) +
             QStringLiteral("</div>") + QStringLiteral("\n");
    // Ends the side part, the line and the question's cell; the div after it ends the row itself.
    entry += QStringLiteral("</div></div></div>") + QStringLiteral("\n");
    entry += QStringLiteral("</div>") + QStringLiteral("\n");
    // The picture's markup is put in as given, in a row of its own. In test mode the row needs the
    // empty counter cell to keep its columns under those of the question.
    if (!questionImage.isEmpty()) {
        entry += QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
        entry += QStringLiteral("<div class='div-tablecell chkbox'></div>") + QStringLiteral("\n");
        if (testMode)
            entry += QStringLiteral("<div class='div-tablecell empty-test-counter'>&nbsp;</div>") + QStringLiteral("\n");
        entry += QStringLiteral("<div class='div-tablecell mcqpicture'>") + questionImage + QStringLiteral("</div></div>") +
                 QStringLiteral("\n");
    }
    entry += QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='div-tablecell chkbox'></div>") + QStringLiteral("\n");
    if (testMode)
        entry += QStringLiteral("<div class='div-tablecell empty-test-counter'>&nbsp;</div>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='div-tablecell mcqoptions'>") + QStringLiteral("\n");

    // Only the first letter that matches is preset, so at most one option is checked.
    QString chosen;
    // Case is ignored and the match must be whole: `c` chooses C, while `AB`, `x` and `b ` with
    // its space choose nothing. `chosen` then stays empty and equals none of the letters.
    for (const char* letter : {"A", "B", "C", "D", "E"}) {
        if (PlainSame(selectedAnswer, letter)) {
            chosen = QLatin1String(letter);
            break;
        }
    }
    // The pairs hold references to the parameters, so no option text is copied; this holds because
    // the parameters outlive the loop.
    const std::pair<const char*, const QString&> options[] = {
        {"A", optionA}, {"B", optionB}, {"C", optionC}, {"D", optionD}, {"E", optionE}};
    for (const auto& [letterText, option] : options) {
        const QString letter = QLatin1String(letterText);
        // The letter and the question's number make the id, such as A57, which both labels of the
        // option point to. The radio buttons of one question share the name selectedanswer57, so
        // the browser lets only one of them be chosen.
        const QString radioId = letter + mcqId;
        entry += QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
        entry += QStringLiteral("<div class='mcqrb'><input type='radio' name='selectedanswer") + mcqId + QStringLiteral("' value='") +
                 letter + QStringLiteral("' data-mcqid='") + mcqId + QStringLiteral("' id='") + radioId + QLatin1Char('\'') +
                 (letter == chosen ? QStringLiteral(" checked") : QString()) + QStringLiteral("><label for='") + radioId +
                 QStringLiteral("'>") + letter + QStringLiteral(".</label></div><div class='mcqstem'><label for='") + radioId +
                 QStringLiteral("'>") + HTMLify(option) + QStringLiteral("</label></div></div>") + QStringLiteral("\n");
    }
    // Ends the options cell and its row. The next div ends the table the entry was placed in, the
    // reason follows outside it, and the last line opens a new table. An entry therefore needs an
    // open table before it and leaves one open after it.
    entry += QStringLiteral("</div></div>") + QStringLiteral("\n");
    entry += QStringLiteral("</div>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='reason' id='reason") + mcqId + QStringLiteral("'><p>") + HTMLify(reason) +
             QStringLiteral("</p></div>") + QStringLiteral("\n");
    entry += QStringLiteral("<div class='div-table'>") + QStringLiteral("\n");
    return entry;
}

// The objective and concept rows as they were first written, joined line by line.
QString PlainLOBlock(int rowNumber, const QString& loId, const QString& code, const QString& loText,
                const QString& completed, const QString& subtopicId, int conceptCount, const QString& notRead,
                const QString& link1, const QString& link2, const QString& link3)
{
    const AppClass& app = Module_Global::App_();
    // The box has this id and the labels of the code and of the objective point to it, so a click
    // on either text ticks the box.
    const QString rowId = QStringLiteral("LORecord") + QString::number(rowNumber);
    // Escaped once and used twice, in the label and in the data of the QU button, where a bare
    // apostrophe would end the attribute early.
    const QString escapedCode = HTMLify(code);

    QString row = QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell chkbox'><input type='checkbox' id='") + rowId +
           QStringLiteral("' data-id='LO-") + loId + QStringLiteral("' data-subtopicid='") + subtopicId + QLatin1Char('\'') +
           (completed == QLatin1String("1") ? QStringLiteral(" checked") : QString()) + QStringLiteral("></div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell code'><label for='") + rowId + QStringLiteral("'>") + escapedCode +
           QStringLiteral("</label></div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell LO'><label for='") + rowId + QStringLiteral("'>") +
           Module_Global::HTMLify(loText, true, false) + QStringLiteral("</label></div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell quenta'>") +
           QStringLiteral("<div class='tooltip'><button type='button' class='button button3 quentabutton' data-locode='") +
           escapedCode + QStringLiteral("'>QU</button><span class='tooltiptext'>QUENTA</span></div>") + QStringLiteral("\n") +
           QStringLiteral("</div>") + QStringLiteral("\n");

    // Only references are kept, to the program's settings and to the parameters, so this is good
    // just while the function runs.
    struct Resource {
        const QString& name;
        const QString& shortName;
        const QString& link;
        const char* buttonClass;
    };
    // The class belongs to the column and not to the count of buttons shown: with the second
    // source missing, the third is still button5.
    const Resource resources[] = {
        {app.LOResource1Name, app.LOResource1ShortName, link1, "button2"},
        {app.LOResource2Name, app.LOResource2ShortName, link2, "button4"},
        {app.LOResource3Name, app.LOResource3ShortName, link3, "button5"},
    };
    for (const Resource& resource : resources) {
        // A source without a name loses its column in every row, whatever the link. This differs
        // from a missing link below, which leaves only that one cell empty.
        if (resource.name.isEmpty())
            continue;
        row += QStringLiteral("<div class='div-tablecell loresource'>");
        // An empty cell keeps the columns aligned when this objective has no such link.
        if (!resource.link.isEmpty())
            row += PlainTooltip(QStringLiteral("<button type='button' class='button ") + QLatin1String(resource.buttonClass) +
                               QStringLiteral(" outputbutton' data-type='showurl' data-data='") + HTMLify(resource.link) +
                               QStringLiteral("'>") + resource.shortName + QStringLiteral("</button>"),
                           resource.name);
        row += QStringLiteral("</div>") + QStringLiteral("\n");
    }

    // The cell is always written and only the button depends on the count.
    row += QStringLiteral("<div class='div-tablecell rc'>");
    if (conceptCount > 0)
        row += PlainTooltip(QStringLiteral("<button type='button' class='button button1 rcbutton' data-loid='") + loId +
                           QStringLiteral("'>RC</button>"),
                       QStringLiteral("Related Concepts"));
    row += QStringLiteral("</div>") + QStringLiteral("\n");
    // No newline follows this last div, unlike the other rows. The comparison is byte for byte, so
    // one added here would fail each round.
    row += QStringLiteral("</div>");
    return row;
}

QString PlainConceptPackage(const QString& conceptId, const QString& title, const QString& diagram1Name,
                       const QString& content1, const QString& diagram2Name, const QString& content2,
                       const QString& diagram3Name, const QString& content3, const QString& diagram1Base64,
                       const QString& diagram2Base64, const QString& diagram3Base64)
{
    QString section = QStringLiteral("<div id='C") + conceptId + QStringLiteral("'><h2 id='H") + conceptId + QStringLiteral("'>") +
                      HTMLify(title) + QStringLiteral("</h2>");
    // Each part is a picture's name, its text and its data, written in this order: the picture
    // stands above its own text.
    const std::tuple<const QString&, const QString&, const QString&> parts[] = {
        {diagram1Name, content1, diagram1Base64}, {diagram2Name, content2, diagram2Base64}, {diagram3Name, content3, diagram3Base64}};
    int n = 0;
    for (const auto& [name, content, base64] : parts) {
        // Counts every part, also one without a picture. With only the second picture present its
        // id is therefore 2D9 for concept 9, and not 1D9.
        ++n;
        // The name decides and not the data. Data without a name is dropped, while a name without
        // data gives an img whose address ends after the type.
        if (!name.isEmpty())
            section += QStringLiteral("<img id='") + QString::number(n) + QLatin1Char('D') + conceptId +
                       QStringLiteral("' class='diagram-maxwidth600' alt='") + name + QStringLiteral("' src='") + dataimageify(name) +
                       base64 + QStringLiteral("'>");
        // The content is HTML of its own, so it isn't escaped like the title but passed through
        // ScriptFree. The same function is used here as in the pages; what it does is checked by
        // its own test at the end.
        section += ScriptFree(content);
    }
    return section + QStringLiteral("<br></div>");
}

QString PlainConceptBlock(const QString& conceptId, const QString& question, const QString& title,
                     const QString& diagram1Name, const QString& content1, const QString& diagram2Name,
                     const QString& content2, const QString& diagram3Name, const QString& content3,
                     const QString& diagram1Base64, const QString& diagram2Base64, const QString& diagram3Base64,
                     const QString& subtopicId, const QString& completed, const QString& testAnswer, bool testMode)
{
    const QString hidden = testMode ? QStringLiteral(" test-hidden") : QString();
    // The answer counts in test mode only. Outside it a stored `t` lights neither button. Case is
    // ignored, and any other text, also an empty one, leaves both unlit.
    const bool nailed = testMode && PlainSame(testAnswer, "t");
    const bool bombed = testMode && PlainSame(testAnswer, "f");

    QString row = QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell chkbox") + hidden + (testMode ? QStringLiteral(" testchkbox") : QString()) +
           QStringLiteral("'><input type='checkbox' id='Concept-") + conceptId + QStringLiteral("' data-id='Concept-") + conceptId +
           QStringLiteral("' data-subtopicid='") + subtopicId + QLatin1Char('\'') +
           (PlainSame(completed, "1") ? QStringLiteral(" checked") : QString()) + QStringLiteral("></div>") + QStringLiteral("\n");
    if (testMode)
        row += QStringLiteral("<div class='div-tablecell test-counter'>&nbsp;</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell conceptquestion'><div class='rowline'><div class='rowtext'>") + HTMLify(question) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='rowside'><div class='showconceptbutton") + hidden +
           QStringLiteral("'><button type='button' class='stickybutton' onclick='toggleConcept(this, \"concept") + conceptId +
           QStringLiteral("\")'>Show Answer</button></div>") + QStringLiteral("\n");
    // The question's id is used in the button's own id, such as bombed12, and in the call
    // conceptAnswer(\"12\", \"bombed\"). The attribute stands in single quotes, so the call uses
    // double ones.
    row += QStringLiteral("<div class='bombed") + hidden + QStringLiteral("'><div class='tooltip'><button id='bombed") +
           conceptId + QStringLiteral("' type='button' class='button button3 conceptscorebutton") +
           (bombed ? QStringLiteral(" bombed-active") : QString()) + QStringLiteral("' onclick='conceptAnswer(\"") + conceptId +
           QStringLiteral("\", \"bombed\")'>&#x2718;</button><span class='tooltiptext'>Bombed it!</span></div></div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='nailed") + hidden + QStringLiteral("'><div class='tooltip'><button id='nailed") +
           conceptId + QStringLiteral("' type='button' class='button button1 conceptscorebutton") +
           (nailed ? QStringLiteral(" nailed-active") : QString()) + QStringLiteral("' onclick='conceptAnswer(\"") + conceptId +
           QStringLiteral("\", \"nailed\")'>&check;</button><span class='tooltiptext'>Nailed it!</span></div></div>") + QStringLiteral("\n");
    // Ends the side part, the line and the cell; the two lines after it end the row and the table.
    // The answer block then stands outside any table, and the last line opens a new one for the
    // rows to come.
    row += QStringLiteral("</div></div></div>") + QStringLiteral("\n");
    row += QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='concept' id='concept") + conceptId + QStringLiteral("'>") +
           PlainConceptPackage(conceptId, title, diagram1Name, content1, diagram2Name, content2, diagram3Name, content3,
                          diagram1Base64, diagram2Base64, diagram3Base64) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-table'>") + QStringLiteral("\n");
    return row;
}

// The SAQ row as it was first written, joined line by line.
QString PlainGroupButton(const QString& groupClass, int groupSize, const QString& target)
{
    // The last character of the class picks the colour: ` relatedquestion2` gives qgb2. An empty
    // class gives just qgb, which the random rows reach when a group head has no class.
    const QString buttonClass = QStringLiteral("qgb") + groupClass.right(1);
    const QString size = QString::number(groupSize);
    return QStringLiteral("<button type='button' class='qgroupbutton ") + buttonClass + QLatin1Char(' ') + buttonClass +
           QStringLiteral("-active' data-caption='") + size + QStringLiteral("' data-qgroupid='") + target +
           QStringLiteral("' onclick='expandQuestionGroup(this)' >") + size + QStringLiteral("</button>");
}

QString PlainSAQBlock(int recordNo, const QString& saqId, const QString& paperQuestionNo, const QString& question,
                 double passRate, const QString& comment, const QString& modelAnswer1,
                 const QString& modelAnswer2, const QString& modelAnswer3, const QString& modelAnswer4,
                 const QString& supplement, int userSubmittedCount, const QString& completed,
                 const QString& subtopicId, bool testMode, const QString& groupClass, bool groupHead,
                 const QString& groupId, int groupSize, const QString& questionImage)
{
    const AppClass& app = Module_Global::App_();
    // Ties the row together: the box has this id, the labels point to it, and a group head's
    // button builds its target from it.
    const QString rowId = QStringLiteral("SAQRecord") + QString::number(recordNo);
    const QString hidden = testMode ? QStringLiteral(" test-hidden") : QString();
    const QString testBox = testMode ? QStringLiteral(" testchkbox") : QString();

    QString row = QStringLiteral("<div class='div-tablerow'>") + QStringLiteral("\n");
    // Only the head of a group has the class qgroupchkbox on its box. The piece ends with a space,
    // so the attributes after it stay apart whether or not it is there.
    row += QStringLiteral("<div class='div-tablecell chkbox") + hidden + testBox + QStringLiteral("'><input type='checkbox' id='") +
           rowId + QStringLiteral("' data-id='SAQ-") + saqId + QStringLiteral("' ") +
           (groupHead ? QStringLiteral("class='qgroupchkbox' ") : QString()) + QStringLiteral("data-subtopicid='") + subtopicId +
           QLatin1Char('\'') + (completed == QLatin1String("1") ? QStringLiteral(" checked") : QString()) +
           QStringLiteral("></div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='div-tablecell paperq") + hidden + QStringLiteral("'><label for='") + rowId +
           QStringLiteral("'>") + HTMLify(paperQuestionNo) + QStringLiteral("</label></div>") + QStringLiteral("\n");
    if (testMode)
        row += QStringLiteral("<div class='div-tablecell test-counter'><label for='") + rowId +
               QStringLiteral("'>&nbsp;</label></div>") + QStringLiteral("\n");
    // The group class brings its own leading space. The question is escaped while the picture
    // after it is markup and goes in as it is. Both stand inside the label, so a click on the
    // picture ticks the box too.
    row += QStringLiteral("<div class='div-tablecell SAQ") + groupClass + QStringLiteral("'><div class='rowline'><div class='rowtext'>") +
           (groupHead ? PlainGroupButton(groupClass, groupSize, QStringLiteral("Qgroup-") + rowId) : QString()) +
           QStringLiteral("<label for='") + rowId + QStringLiteral("'>") + HTMLify(question) + questionImage +
           QStringLiteral("</label></div>") + QStringLiteral("\n");
    // The text comes from PassRateText itself, so the comparison checks where it stands in the
    // row; the wording has its own test above.
    row += QStringLiteral("<div class='rowside'><div class='passrate") + hidden + QStringLiteral("'>") + PassRateText(passRate) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='UEsaq") + hidden + QStringLiteral("'>") +
           PlainTooltip(QStringLiteral("<button type='button' class='icononly uebutton btn btn-default btn-sm' data-uetype='saq' data-id='") +
                       saqId + QStringLiteral("'><span class='glyphicon glyphicon-pencil'></span></button>"),
                   QStringLiteral("Add a Resource")) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='QS") + hidden + QStringLiteral("'>") +
           (supplement.isEmpty() ? QString()
                                 : PlainTooltip(QStringLiteral("<button type='button' class='button button6 qsbutton' data-saqid='") +
                                               saqId + QStringLiteral("'>QS</button>"),
                                           QStringLiteral("Question Supplement"))) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("<div class='US") + hidden + QStringLiteral("'>") +
           (userSubmittedCount > 0
                ? PlainTooltip(QStringLiteral("<button type='button' class='button button5 mabutton' data-matype='us' data-link='") +
                              saqId + QStringLiteral("'>US</button>"),
                          QStringLiteral("User Submitted"))
                : QString()) +
           QStringLiteral("</div>") + QStringLiteral("\n");

    // The order must match the numbers of the sources, as links and button classes are both read
    // at k - 1.
    const QString links[] = {modelAnswer1, modelAnswer2, modelAnswer3, modelAnswer4};
    const char* buttonClasses[] = {"button2", "button3", "button4", "button6"};
    for (int k = 1; k <= 4; ++k) {
        const QString number = QString::number(k);
        // at() throws for a key that isn't there, so all four sources must be in the map, also
        // those without a name.
        const QString name = app.ModelAnswers.at(QStringLiteral("ModelAnswer") + number + QStringLiteral("Name"));
        // A source without a name has no cell at all. With a name but no link the cell is written
        // empty, so the sources keep their places from row to row.
        if (name.isEmpty())
            continue;
        const QString shortName = app.ModelAnswers.at(QStringLiteral("ModelAnswer") + number + QStringLiteral("ShortName"));
        const QString& link = links[k - 1];
        row += QStringLiteral("<div class='MA") + number + hidden + QStringLiteral("'>");
        if (!link.isEmpty())
            row += PlainTooltip(QStringLiteral("<button type='button' class='button ") + QLatin1String(buttonClasses[k - 1]) +
                               QStringLiteral(" mabutton' data-matype='ma") + number + QStringLiteral("' data-link='") +
                               HTMLify(link) + QStringLiteral("'>") + shortName + QStringLiteral("</button>"),
                           name);
        row += QStringLiteral("</div>") + QStringLiteral("\n");
    }

    // The ER button has no condition: every SAQ row has it, with or without a comment.
    row += QStringLiteral("<div class='ER") + hidden + QStringLiteral("'>") +
           PlainTooltip(QStringLiteral("<button type='button' class='button button1 mabutton' data-matype='er' data-link='") + saqId +
                       QStringLiteral("'>ER</button>"),
                   QStringLiteral("Examiner's Report")) +
           QStringLiteral("</div>") + QStringLiteral("\n");
    row += QStringLiteral("</div></div></div>") + QStringLiteral("\n");
    row += QStringLiteral("</div>") + QStringLiteral("\n");
    // The blank row comes after the closed row and has no newline after it, unlike the lines
    // before.
    if (testMode)
        row += QStringLiteral("<div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div>");
    return row;
}

// A pair of picture names expected for one theme and one stored preference. The cases are used
// twice: for the pictures alone, and to give the random MCQ rows every kind of result.
struct EmojiCase {
    const char* name;
    Module_Themes::Themes theme;
    const char* preference;
    const char* happy; // empty: the empty emoji span
    const char* sad;
};

// The first case gives both a theme and a preference with pictures, so it shows which of them
// wins. The last two have a preference that matches neither known pair and expect the empty span.
const EmojiCase kEmojiCases[] = {
    {"daydream beats the preference", Module_Themes::Themes::Daydream, "Correct-Incorrect", "unicorn-happy.png",
     "unicorn-sad.png"},
    {"happy angry, any case", Module_Themes::Themes::Classic, "happy-angry", "happy.png", "angry.png"},
    {"correct incorrect", Module_Themes::Themes::Blueberry, "Correct-Incorrect", "mcq-correct.png", "mcq-incorrect.png"},
    {"high five facepalm", Module_Themes::Themes::Classic, "Hi5-Facepalm", "", ""},
    {"unknown value", Module_Themes::Themes::Focus, "Sparkles", "", ""},
};

TEST_F(BlocksTest, MCQResultPictures)
{
    for (const EmojiCase& c : kEmojiCases) {
        SCOPED_TRACE(c.name);
        UseTheme(c.theme);
        SetPreference("MCQEmoji", c.preference);
        // The chosen answer X is no option letter, so no radio button may be ticked, and the
        // completed text is null, so the box isn't either. The check for ` checked` below covers
        // both.
        const QString entry = MCQBlock(QStringLiteral("1"), QString(), QString(), QString(), QString(), QString(), QString(),
                                       QString(), QStringLiteral("A"), QString(), QString(), QStringLiteral("X"),
                                       QStringLiteral("0"), false, QString());
        const QString happy = QLatin1String(c.happy);
        const QString sad = QLatin1String(c.sad);
        // The file name serves as the picture's address and as its alt text, so each place marker
        // stands twice and is filled in both places.
        const QString expected =
            happy.isEmpty() ? QStringLiteral("<span class='emojispan'></span>")
                            : QStringLiteral("<img class='img-hi5' src='Images/%1' alt='%1'><img class='img-idiot' src='Images/%2' "
                                             "alt='%2'>")
                                  .arg(happy, sad);
        EXPECT_TRUE(entry.contains(QStringLiteral("<div class='emoji'>") + expected + QStringLiteral("</div>\n")));
        EXPECT_FALSE(entry.contains(" checked"));
    }
}

TEST_F(BlocksTest, MCQEntryNeedsACurrentTheme)
{
    // A missing theme must end in an error that can be caught and not in a read through a null
    // pointer. The theme is shared by the tests, but SetUp sets it again before the next one.
    Module_Themes::CurrentTheme.reset();
    EXPECT_THROW(MCQBlock(QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false, {}), NilObjectError);
}

// Draws of rows for the builders written straight into the page: texts of up to `longest`
// characters from an alphabet, and one of a few stored values.
struct RowDraws {
    // Each test gives its own fixed seed. The C++ standard lays down the numbers of this engine,
    // so a failing round comes back the same in every run and on every platform.
    std::mt19937 random;
    // Must not be empty, as Text takes a remainder by its size.
    QString alphabet;
    int longest;

    QString Text()
    {
        // The length runs from 0 to `longest`, both included: with 11 the remainder by 12 gives 0
        // to 11. Empty texts therefore come up now and then, and these are what leaves a button or
        // a link out.
        QString written;
        for (int length = static_cast<int>(random() % (longest + 1)); length > 0; --length)
            written += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        return written;
    }
    template <typename Values>
    auto Pick(const Values& values)
    {
        // Returns a copy of one value, each draw moving the generator on by one step. The
        // remainder favours some values very slightly, which doesn't matter for choosing test
        // data.
        return values[random() % std::size(values)];
    }
};

TEST_F(BlocksTest, MCQEntryWrittenIntoThePageIsTheRowJoinedLineByLine)
{
    // Texts with every character the escape treats specially, and ids, answers and ticks as
    // stored or as damaged.
    RowDraws draws{std::mt19937(2027), QStringLiteral("ab &\"'<>\r\n\u2019\u00E9"), 11};
    // Used both for the right answer and for the choice. `A`, `c` and `E` name an option; `AB`,
    // `x` and `b ` with its space name none.
    const QString answers[] = {"", "A", "c", "E", "AB", "x", "b "};
    const QString ticks[] = {"1", "0", "", "01"};
    // A reference and not a copy: the helpers below draw from the same generator, and a copy would
    // run through the same numbers a second time.
    auto& random = draws.random;
    const auto pick = [&draws](const auto& values) { return draws.Pick(values); };
    const auto text = [&draws] { return draws.Text(); };
    // Five cases with 200 rounds each make 1000 rows. The theme and the preference are set once
    // for each case, since both builders read them and not an argument.
    for (const EmojiCase& c : kEmojiCases) {
        UseTheme(c.theme);
        SetPreference("MCQEmoji", c.preference);
        for (int round = 0; round < 200; ++round) {
            const QString id = QString::number(random() % 100000);
            // A braced list is evaluated from left to right, so the five texts are drawn in the
            // same order under every compiler and a round can be repeated.
            const QString options[] = {text(), text(), text(), text(), text()};
            const QString answer = pick(answers);
            // About one round in three has no reason at all, besides those where the drawn text
            // happens to be empty.
            const QString reason = random() % 3 ? text() : QString();
            const QString selected = pick(answers);
            const QString completed = pick(ticks);
            const QString subtopic = QString::number(random() % 50);
            const bool testMode = random() % 2;
            // About one round in four has a picture, and with it the additional row.
            const QString image = random() % 4 ? QString() : QStringLiteral("<img src='data:image/png;base64,AAAA'>");
            const QString question = text();
            // The page isn't empty at the start, so the comparison also shows that the builder
            // adds to the end and leaves what was there alone.
            QString page = QStringLiteral("<div>");
            AppendMCQBlock(page, id, QStringLiteral("2013A"), question, options[0], options[1], options[2], options[3], options[4],
                           answer, reason, completed, selected, subtopic, testMode, image);
            // An ASSERT, so the first differing row ends the test instead of printing hundreds.
            // The case and the round are printed to find it again.
            ASSERT_EQ(page, QStringLiteral("<div>") + PlainMCQBlock(id, question, options[0], options[1], options[2], options[3],
                                                                    options[4], answer, reason, completed, selected, subtopic,
                                                                    testMode, image))
                << c.name << " round " << round;
        }
    }
}

// ---- Concepts and contributors ----

TEST_F(BlocksTest, ConceptPackageWithOnlyTheSecondDiagram)
{
    // Only the second picture has a name. Its id still begins with 2, and the data AAA and CCC of
    // the nameless parts are not written. The ending .JPG in capitals gives image/jpeg, so the
    // type is found without regard to case.
    EXPECT_EQ(ConceptPackage(QStringLiteral("9"), QStringLiteral("Title <b>"), QString(), QStringLiteral("<p>one</p>"),
                             QStringLiteral("flow.JPG"), QStringLiteral("<p>two</p>"), QString(), QStringLiteral("<p>three</p>"),
                             QStringLiteral("AAA"), QStringLiteral("QkJC"), QStringLiteral("CCC")),
              // The title is text: escaped as every field not of HTML.
              "<div id='C9'><h2 id='H9'>Title &lt;b&gt;</h2><p>one</p><img id='2D9' class='diagram-maxwidth600' alt='flow.JPG' "
              "src='data:image/jpeg;base64,QkJC'><p>two</p><p>three</p><br></div>");
    // With every field empty the outer div, the heading and the closing line break are still
    // written, so other code can find the concept by its ids.
    EXPECT_EQ(ConceptPackage(QStringLiteral("1"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString(), QString()),
              "<div id='C1'><h2 id='H1'></h2><br></div>");
}

TEST_F(BlocksTest, ConceptRowOutsideTestMode)
{
    // The stored test answer is `t`, yet neither score button is lit, because answers count in
    // test mode only. The content `c1` has no picture and stands directly after the title.
    EXPECT_EQ(ConceptBlock(QStringLiteral("12"), QStringLiteral("What's <Q> & why?\nNext"), QStringLiteral("T"), QString(),
                           QStringLiteral("c1"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                           QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("t"), false),
              "<div class='div-tablerow'>\n"
              "<div class='div-tablecell chkbox'><input type='checkbox' id='Concept-12' data-id='Concept-12' "
              "data-subtopicid='0' checked></div>\n"
              "<div class='div-tablecell conceptquestion'><div class='rowline'><div class='rowtext'>What&apos;s &lt;Q&gt; &amp; "
              "why?<br>\nNext</div>\n"
              "<div class='rowside'><div class='showconceptbutton'><button type='button' class='stickybutton' "
              "onclick='toggleConcept(this, \"concept12\")'>Show Answer</button></div>\n"
              "<div class='bombed'><div class='tooltip'><button id='bombed12' type='button' class='button "
              "button3 conceptscorebutton' onclick='conceptAnswer(\"12\", \"bombed\")'>&#x2718;</button>"
              "<span class='tooltiptext'>Bombed it!</span></div></div>\n"
              "<div class='nailed'><div class='tooltip'><button id='nailed12' type='button' class='button "
              "button1 conceptscorebutton' onclick='conceptAnswer(\"12\", \"nailed\")'>&check;</button>"
              "<span class='tooltiptext'>Nailed it!</span></div></div>\n"
              "</div></div></div>\n"
              "</div>\n"
              "</div>\n"
              "<div class='concept' id='concept12'><div id='C12'><h2 id='H12'>T</h2>c1<br></div></div>\n"
              "<div class='div-table'>\n");
}

TEST_F(BlocksTest, ConceptRowInTestMode)
{
    // Each entry holds the stored answer and whether the nailed and the bombed button must be lit.
    // `T` counts as `t`, and an empty answer lights neither, so the two are never lit together.
    const std::tuple<const char*, bool, bool> answers[] = {{"T", true, false}, {"f", false, true}, {"", false, false}};
    for (const auto& [answer, nailed, bombed] : answers) {
        SCOPED_TRACE(answer);
        const QString row = ConceptBlock(QStringLiteral("4"), QStringLiteral("Q"), QStringLiteral("T"), {}, {}, {}, {}, {}, {}, {},
                                         {}, {}, QStringLiteral("0"), QStringLiteral("0"), QLatin1String(answer), true);
        EXPECT_EQ(row.contains("nailed-active"), nailed);
        EXPECT_EQ(row.contains("bombed-active"), bombed);
        EXPECT_TRUE(row.contains("<div class='div-tablecell chkbox test-hidden testchkbox'><input type='checkbox' "
                                 "id='Concept-4' data-id='Concept-4' data-subtopicid='0'></div>\n"
                                 "<div class='div-tablecell test-counter'>&nbsp;</div>\n"
                                 "<div class='div-tablecell conceptquestion'><div class='rowline'><div class='rowtext'>Q</div>\n"
                                 "<div class='rowside'><div class='showconceptbutton test-hidden'>"));
        // The four are the box, the button that shows the answer, and the two score buttons; the
        // question and its counter stay visible.
        EXPECT_EQ(row.count("test-hidden"), 4);
    }
}

TEST_F(BlocksTest, SAQRowWrittenIntoThePageIsTheRowJoinedLineByLine)
{
    // The alphabet has the characters of the escape and also digits, points and brackets as they
    // begin a numbered list, which the plain escape must leave as they are.
    RowDraws draws{std::mt19937(2030), QStringLiteral("ab &\"'<>\n1.) "), 10};
    const QString ticks[] = {"1", "0", "", "01"};
    // Holds the unknown rate, both ends, and values whose percentage has to be rounded: 0.1234 is
    // 12.34% and needs to lose a digit.
    const double passRates[] = {-1, 0, 0.5, 0.1234, 1, 0.0005};
    // The leading space is part of the value, as the builders join it directly to a class name.
    const QString groups[] = {"", " relatedquestion1", " relatedquestion2"};
    // Keeps the value in about half the rounds. The text handed in has already been drawn, so
    // dropping it doesn't change how many numbers a round uses.
    const auto maybe = [&draws](const QString& value) { return draws.random() % 2 ? value : QString(); };
    for (int round = 0; round < 400; ++round) {
        const int number = static_cast<int>(draws.random() % 500);
        const QString id = QString::number(draws.random() % 100000);
        const QString paper = draws.Text();
        const QString question = draws.Text();
        const double passRate = draws.Pick(passRates);
        const QString links[] = {maybe(draws.Text()), maybe(draws.Text()), maybe(draws.Text()), maybe(draws.Text())};
        const QString supplement = maybe(QStringLiteral("s"));
        // Gives 0, 1 or 2, so the US button is missing in about a third of the rounds.
        const int submitted = static_cast<int>(draws.random() % 3);
        const QString completed = draws.Pick(ticks);
        const QString subtopic = QString::number(draws.random() % 50);
        const bool testMode = draws.random() % 2;
        const QString group = draws.Pick(groups);
        // Drawn apart from the group class, so a head without a class and a class without a head
        // both come up. Each must give the same row from both builders.
        const bool head = draws.random() % 2;
        const int size = static_cast<int>(draws.random() % 4);
        const QString image = maybe(QStringLiteral("<img src='q'>"));
        QString page = QStringLiteral("<div>");
        // The examiner's comment and the group's id are passed empty, as neither shows in the row.
        // The written-out rows above cover calls where they are filled.
        AppendSAQBlock(page, number, id, paper, question, passRate, QString(), links[0], links[1], links[2], links[3], supplement,
                       submitted, completed, subtopic, testMode, group, head, QString(), size, image);
        ASSERT_EQ(page, QStringLiteral("<div>") + PlainSAQBlock(number, id, paper, question, passRate, QString(), links[0],
                                                                links[1], links[2], links[3], supplement, submitted, completed,
                                                                subtopic, testMode, group, head, QString(), size, image))
            << "round " << round;
    }
}

TEST_F(BlocksTest, ObjectiveAndConceptRowsWrittenIntoThePageAreTheRowsJoinedLineByLine)
{
    // Texts with escapes, lists and line breaks; links, counts, ticks and answers as stored or
    // as damaged.
    RowDraws draws{std::mt19937(2029), QStringLiteral("ab &\"'<>\n\r\u2022\u25E61.) ("), 13};
    const QString ticks[] = {"1", "0", "", "01"};
    const QString answers[] = {"t", "F", "", "x"};
    auto& random = draws.random;
    const auto pick = [&draws](const auto& values) { return draws.Pick(values); };
    const auto text = [&draws] { return draws.Text(); };
    const auto maybe = [&](const QString& value) { return random() % 2 ? value : QString(); };
    // Each round builds one objective row and one concept row. They share the id and the subtopic,
    // and every other value is drawn anew.
    for (int round = 0; round < 600; ++round) {
        const QString id = QString::number(random() % 100000);
        const QString subtopic = QString::number(random() % 50);
        const QString before = QStringLiteral("<div>");

        const int number = static_cast<int>(random() % 3000);
        const QString code = text();
        const QString objective = text();
        const QString completed = pick(ticks);
        // Gives 0, 1 or 2, so rows with and without the button for related concepts both come up.
        const int concepts = static_cast<int>(random() % 3);
        const QString links[] = {maybe(text()), maybe(text()), maybe(text())};
        QString page = before;
        AppendLOBlock(page, number, id, code, objective, completed, subtopic, concepts, QString(), links[0], links[1], links[2]);
        ASSERT_EQ(page, before + PlainLOBlock(number, id, code, objective, completed, subtopic, concepts, QString(), links[0],
                                              links[1], links[2]))
            << "objective round " << round;

        const QString question = text();
        const QString title = text();
        // Names and picture data are each kept or dropped by their own draw. A name without data
        // and data without a name both occur, and the name alone decides whether an img is
        // written. The third picture never has data.
        const QString names[] = {maybe(QStringLiteral("d.png")), maybe(QStringLiteral("e.jpg")), maybe(QStringLiteral("f.svg"))};
        // Random contents hold loose brackets and quotes, that is, broken markup. Both builders
        // must clean them in the same way before they reach the page.
        const QString contents[] = {text(), text(), text()};
        const QString pictures[] = {maybe(QStringLiteral("iVBOR")), maybe(QStringLiteral("/9j/")), QString()};
        const QString ticked = pick(ticks);
        const QString answer = pick(answers);
        const bool testMode = random() % 2;
        // The page starts afresh for the concept row, so a difference can't come from the
        // objective row built just before.
        page = before;
        AppendConceptBlock(page, id, question, title, names[0], contents[0], names[1], contents[1], names[2], contents[2],
                           pictures[0], pictures[1], pictures[2], subtopic, ticked, answer, testMode);
        ASSERT_EQ(page, before + PlainConceptBlock(id, question, title, names[0], contents[0], names[1], contents[1], names[2],
                                                   contents[2], pictures[0], pictures[1], pictures[2], subtopic, ticked, answer,
                                                   testMode))
            << "concept round " << round;
    }
}

TEST_F(BlocksTest, ConceptLinkPackageEscapesItsData)
{
    // The address stands in an attribute with single quotes, so its own apostrophes must become
    // &apos; or the link would end at the first one. The & becomes &amp;, which the browser turns
    // back when it reads the attribute.
    EXPECT_EQ(ConceptLinkPackage(QStringLiteral("3"), QStringLiteral("Title"), QStringLiteral("pdf"),
                                 QStringLiteral("https://x.example/a?b=1&c='2'")),
              "<div id='C3'><h2 id='H3'>Title <button type='button' class='snlinkbutton' data-sntype='pdf' "
              "data-link='https://x.example/a?b=1&amp;c=&apos;2&apos;'>Open</button></h2><br></div>");
}

TEST_F(BlocksTest, ContributorBlockFillsPictureTokens)
{
    // A token is filled wherever it stands, here {{img2}} twice. {{img3}} has no picture and stays
    // as it was written, and the first picture isn't shown because no token asks for it. The
    // pictures are markup and go in unescaped.
    EXPECT_EQ(ContributorBlock(QStringLiteral("2"), QStringLiteral("Name"), QStringLiteral("{{img2}} text {{img2}} {{img3}}"),
                               QStringLiteral("ONE"), QStringLiteral("<img src='two'>"), QString(), QString(), QString()),
              "<div id='C2'><h2 id='H2'>Name</h2><img src='two'> text <img src='two'> {{img3}}<br></div>");
}

} // namespace

namespace {

// ---- Content placed as HTML ----

TEST_F(BlocksTest, ContentHTMLKeepsItsFormattingAndLosesWhatRuns)
{
    // One text as it is stored and the exact text ScriptFree must make of it. The whole result is
    // compared, so content lost along with a dropped tag would show up too.
    struct Case {
        const char* given;
        const char* written;
    };
    // Values that were quoted keep their quotes, and unquoted ones come back in double quotes. A
    // tag can stay while only an attribute goes, so a refused link leaves a plain `<a>`. Addresses
    // are judged after their entities are decoded: `&#x53;` is an S, and so `
    // JaVa&#x53;cript&colon;` is still recognised. A `<` that starts no tag is written as &lt;,
    // and a tag that never ends is dropped with the rest of the text.
    const Case cases[] = {
        // The bank's own markup stays as it is.
        {"<p><b>Cardiac output</b> is <i>HR</i> &times; SV.</p><ul><li>one</li></ul>",
         "<p><b>Cardiac output</b> is <i>HR</i> &times; SV.</p><ul><li>one</li></ul>"},
        {"<a class='gotosection' data-conceptid='8'>clearance</a><sub>f</sub>", "<a class='gotosection' data-conceptid='8'>clearance</a><sub>f</sub>"},
        {"<img width='220' src='data:image/png;base64,iVBO+/='>", "<img width='220' src='data:image/png;base64,iVBO+/='>"},
        {"a < b & c > d", "a &lt; b & c > d"},
        {"<a href=\"https://w.example/x?a=1&amp;b=2\" target=_blank>w</a>", "<a href=\"https://w.example/x?a=1&amp;b=2\" target=\"_blank\">w</a>"},
        {"<a href='#sec'>s</a><a href='notes/a.html'>n</a><a href='MAILTO:x@y.example'>m</a>",
         "<a href='#sec'>s</a><a href='notes/a.html'>n</a><a href='MAILTO:x@y.example'>m</a>"},
        // Scripts and what holds markup read by other rules go whole.
        {"a<script>alert(1)</script>b<SCRIPT src=x></SCRIPT >c", "abc"},
        {"<style>p{}</style><textarea><img src=x onerror=alert(1)></textarea>ok", "ok"},
        {"<svg onload=alert(1)><style><img src=x onerror=alert(1)></style></svg>after", "after"},
        {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""},
        {"<iframe srcdoc='<script>alert(1)</script>'></iframe><object data='javascript:alert(1)'></object>x", "x"},
        // The engine ends a noscript at the first end tag, even inside a value, as this does.
        {"<noscript><p title='</noscript><img src=x onerror=alert(1)>'></noscript>y", "<img src=\"x\">'>y"},
        {"<template><img src=x onerror=alert(1)></template>z", "z"},
        {"<script>never closed", ""},
        // Events, and addresses that run or reach the user's files.
        {"<img src=x onerror=alert(1)>", "<img src=\"x\">"},
        {"<img src=\"x\" ONERROR=\"alert(1)\" onload='a()' alt='it&apos;s'>", "<img src=\"x\" alt='it&apos;s'>"},
        {"<img/src=x/onerror=alert(1)>", "<img src=\"x/onerror=alert(1)\">"},
        {"<img/src=x onerror=alert(1)/>", "<img src=\"x\">"},
        {"<img src=x onerror\n=\nalert(1)>", "<img src=\"x\">"},
        {"<details open ontoggle=alert(1)>d</details>", "<details open>d</details>"},
        {"<a href='javascript:alert(1)'>j</a>", "<a>j</a>"},
        {"<a href=' JaVa&#x53;cript&colon;alert(1)'>j</a>", "<a>j</a>"},
        {"<a href='java&Tab;script:alert(1)'>j</a><a href='&#106;avascript:alert(1)'>k</a>", "<a>j</a><a>k</a>"},
        {"<a href='vbscript:x'>v</a><a href='file:///etc/passwd'>f</a><a href='data:text/html,<script>'>d</a>",
         "<a>v</a><a>f</a><a>d</a>"},
        {"<img src='data:text/html;base64,PHNjcmlwdD4='><img src='file:///home/u/secret.png'>", "<img><img>"},
        {"<a href='tarnwick://pages/x.html'>p</a><form action='https://e.example'><input name=q><button formaction='javascript:x'>b</button></form>",
         "<a>p</a>b"},
        // Tags that load, redirect or make controls go; their content stays.
        {"<base href='https://evil.example/'><meta http-equiv=refresh content='0;url=javascript:x'><link rel=stylesheet href=x>t",
         "t"},
        {"<embed src=x.swf><select><option>o</select><frame src=x>u", "u"},
        // Text that only looks like markup, and markup the parser drops.
        {"<!-- <img src=x onerror=alert(1)> -->c<!DOCTYPE html><?xml x?>d", "cd"},
        {"x <3 y </ z", "x &lt;3 y "},
        {"<p title='>'>q</p><p title=\"<b>\">r</p>", "<p title='>'>q</p><p title=\"<b>\">r</p>"},
        {"<p title=\"'\" data-x=a'b>q</p>", "<p title=\"'\" data-x=\"a'b\">q</p>"},
        {"<img src='x' onerror='a()'", ""},
        {"<p a\"b=1 c<d=2 e=3>q</p>", "<p e=\"3\">q</p>"},
        {"<img<script>alert(1)</script>", "alert(1)"},
        {"</p onclick=x>", "</p>"},
    };
    for (const Case& c : cases) {
        // Names the stored text on a failure, as all the cases share one comparison.
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ScriptFree(QString::fromUtf8(c.given)), QString::fromUtf8(c.written));
    }
    // A long picture is read in one pass.
    const QString picture = QStringLiteral("<img src='data:image/png;base64,") + QString(4'000'000, QLatin1Char('A')) + QStringLiteral("'>");
    EXPECT_EQ(ScriptFree(picture), picture);
}

} // namespace
