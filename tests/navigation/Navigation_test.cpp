// The navigation module: page kinds, the selected topic, the syllabus lists and the poly-line
// helper.

#include "mainwindow/MainWindowTestSupport.h"

#include "store/Module_Database.h"

#include <QImage>
#include <QPainter>

namespace {

using Module_Navigation::CatEnum;
using Module_Navigation::CCLayouts;
using Module_Navigation::PageEnum;

// Checks the navigation module's lookups and its line drawing through their return values and
// painted pixels. The page and topic tests need only the module's own functions and its shared
// selection variables. The syllabus test opens the program and replaces the category and topic
// tables, then compares the ordered lists read back from them. The drawing test paints into an
// image in memory and looks at single pixels.
class NavigationTest : public MainWindowTest::Fixture {};

TEST_F(NavigationTest, PageKindsByNumber)
{
    // Covers 0 to 19 and one number outside each end, which must give no layout. The flags cannot
    // be derived from the layout: pages 9 and 17 are both auxiliary, yet only 9 is ancillary, and
    // the lists 1 to 4 share the primary layout with pages that are no lists.
    struct Case { int page; CCLayouts layout; bool list; bool ancillary; } cases[] = {
        {0, CCLayouts::Primary, false, false},   {1, CCLayouts::Primary, true, false},
        {2, CCLayouts::Primary, true, false},    {3, CCLayouts::Primary, true, false},
        {4, CCLayouts::Primary, true, false},    {5, CCLayouts::Primary, false, false},
        {6, CCLayouts::Primary, false, false},   {7, CCLayouts::Primary, false, false},
        {8, CCLayouts::Primary, false, false},   {9, CCLayouts::Auxiliary, false, true},
        {10, CCLayouts::Primary, false, false},  {11, CCLayouts::Primary, false, false},
        {12, CCLayouts::Primary, false, false},  {13, CCLayouts::Tertiary, false, true},
        {14, CCLayouts::Primary, false, false},  {15, CCLayouts::Primary, false, false},
        {16, CCLayouts::Primary, false, false},  {17, CCLayouts::Auxiliary, false, false},
        {18, CCLayouts::Primary, false, false},  {19, CCLayouts::Primary, false, false},
        {20, CCLayouts::NoLayout, false, false}, {-1, CCLayouts::NoLayout, false, false},
    };
    for (const Case& c : cases) {
        const auto page = static_cast<PageEnum>(c.page);
        EXPECT_EQ(Module_Navigation::TypeOfLayout(page), c.layout) << c.page;
        EXPECT_EQ(Module_Navigation::IsAListLayout(page), c.list) << c.page;
        EXPECT_EQ(Module_Navigation::IsAnAncillaryPage(page), c.ancillary) << c.page;
    }
    // Only 1 to 4 are categories. The values tried are the neighbours on both sides, a negative
    // number and one far beyond the range of a 32-bit integer.
    for (qint64 n : {qint64(0), qint64(5), qint64(-1), qint64(1) << 33})
        EXPECT_EQ(Module_Navigation::IntegerToCatEnum(n), CatEnum::NoCategory) << n;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Module_Navigation::IntegerToCatEnum(n), static_cast<CatEnum>(n));
}

TEST_F(NavigationTest, SelectedTopicIsTheTopicOfTheSelectedCategory)
{
    // Each category keeps its own topic. Both are set at once, so changing only the selected
    // category must change the answer, and no category gives an empty id.
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("2");
    Module_Navigation::SelectedTopicCat3 = QStringLiteral("33");
    Module_Navigation::SelectedCategory = CatEnum::Cat3;
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicId(), QStringLiteral("33"));
    Module_Navigation::SelectedCategory = CatEnum::Cat1;
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicId(), QStringLiteral("2"));
    Module_Navigation::SelectedCategory = CatEnum::NoCategory;
    EXPECT_TRUE(Module_Navigation::CurrentSelectedTopicId().isEmpty());
}

TEST_F(NavigationTest, SyllabusListsFollowTheOrderColumns)
{
    // The lists are read from the main database, which is available only once the program is open.
    OpenProgram();
    // Orders differ from the keys, and category 3 has no topics.
    for (const char* sql : {"DELETE FROM Topics", "DELETE FROM Categories",
                            "INSERT INTO Categories (Category_ID, CategoryName, CategoryShortName, CategoryOrder) VALUES "
                            "(1, 'Physiology', 'Phys', 2), (2, 'Pharmacology', 'Pharm', 1), (3, 'Physics', 'Phy', 3), "
                            "(4, 'Clinical', 'Clin', 4)",
                            "INSERT INTO Topics (Topic_ID, TopicName, TopicShortName, TopicOrder, Category_fID) VALUES "
                            "(7, 'Renal Physiology', 'Renal', 2, 1), (2, 'Cardiovascular Physiology', 'Cardio', 1, 1), "
                            "(20, 'Pharmacokinetics', 'Kinetics', 1, 2), (40, 'Sepsis', 'Sepsis', 1, 4)"})
        ASSERT_TRUE(Module_Database::MainDatabaseExecuteSQL(QString::fromLatin1(sql)));

    // The order column puts category 2 first, so key order would fail here.
    EXPECT_EQ(Module_Navigation::CategoryArray(QStringLiteral("Category_ID")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(Module_Navigation::TopicArray(QStringLiteral("TopicShortName"), CatEnum::Cat1),
              (QStringList{QStringLiteral("Cardio"), QStringLiteral("Renal")}));
    // The category can also be given as a plain number, and one without topics yields an empty
    // list.
    EXPECT_TRUE(Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), 3).isEmpty());
    const QStringList ids = Module_Navigation::AllTopicArray(QStringLiteral("Topic_ID"));
    const QStringList names = Module_Navigation::AllTopicArray(QStringLiteral("TopicShortName"));
    // Sorted by category order first and by topic order within it: 20 from category 2, then 2 and
    // 7 from category 1, then 40 from category 4. Ids and names come from separate calls but must
    // match position by position.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("40")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kinetics"), QStringLiteral("Cardio"), QStringLiteral("Renal"), QStringLiteral("Sepsis")}));
    // Only the tables' own columns are asked for.
    EXPECT_TRUE(Module_Navigation::CategoryArray(QStringLiteral("1; DROP TABLE Topics")).isEmpty());
    // This text begins with a real column name, so a check of the beginning alone would let it
    // through; the whole name has to match.
    EXPECT_TRUE(Module_Navigation::TopicArray(QStringLiteral("Category_fID FROM Topics --"), 1).isEmpty());
    // Several columns from one query, row for row in the order asked; none for a column that
    // is not the table's.
    const auto texts = [](std::initializer_list<const char*> items) {
        QStringList list;
        for (const char* item : items)
            list.append(QString::fromUtf8(item));
        return list;
    };
    // The outer list follows the order of the columns asked for, and each inner list follows the
    // order column of the table.
    EXPECT_EQ(Module_Navigation::CategoryArrays(texts({"CategoryShortName", "Category_ID"})),
              (std::vector<QStringList>{texts({"Pharm", "Phys", "Phy", "Clin"}), texts({"2", "1", "3", "4"})}));
    EXPECT_EQ(Module_Navigation::TopicArrays(texts({"Topic_ID", "TopicName"}), CatEnum::Cat1),
              (std::vector<QStringList>{texts({"2", "7"}), texts({"Cardiovascular Physiology", "Renal Physiology"})}));
    // Without rows there is still one empty list for each column asked for, so a caller can index
    // the result by column.
    EXPECT_EQ(Module_Navigation::TopicArrays(texts({"Topic_ID"}), CatEnum::Cat3), std::vector<QStringList>(1));
    // One unknown column empties the whole result, including the valid column beside it, but the
    // number of lists stays the same.
    EXPECT_EQ(Module_Navigation::TopicArrays(texts({"TopicName", "Category_fID FROM Topics --"}), CatEnum::Cat1),
              std::vector<QStringList>(2));
    EXPECT_EQ(Module_Navigation::CategoryArrays(texts({"CategoryName", "1; DROP TABLE Topics"})), std::vector<QStringList>(2));
    // Neither a refused column nor an empty category may bring up a message.
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    Module_Navigation::SelectedCategory = CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = QStringLiteral("7");
    // The kind of name is matched without regard to case, and a null string gives the full name.
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicName(QStringLiteral("SHORT")), QStringLiteral("Renal"));
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicName(QStringLiteral("full")), QStringLiteral("Renal Physiology"));
    EXPECT_EQ(Module_Navigation::CurrentSelectedTopicName(QString()), QStringLiteral("Renal Physiology"));
    Module_Navigation::SelectedCategory = CatEnum::NoCategory;
    EXPECT_TRUE(Module_Navigation::CurrentSelectedTopicName(QStringLiteral("full")).isEmpty());
}

TEST_F(NavigationTest, PolyLineIsCentredOnItsPoints)
{
    auto draw = [](const QVector<double>& points) {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        g.setPen(QPen(Qt::black, 2));
        Module_Navigation::DrawPolyLine(g, points);
        // The painter has to let go of the image before it is returned.
        g.end();
        return image;
    };
    // Any pixel that is not pure white counts, so softened edges would count too.
    auto ink = [](const QImage& image, int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); };
    auto blank = [&](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (ink(image, x, y))
                    return false;
        return true;
    };

    // Two segments, (9, 19) to (29, 39) and on to (49, 19); a lone trailing x is ignored.
    const QImage vee = draw({0, 10, 20, 30, 40, 50, 20, 55});
    // The first two pixels are the midpoints of the segments. The third lies between the arms, so
    // the shape must not be filled, and the fourth is where the lone 55 would fall after the
    // shift.
    EXPECT_TRUE(ink(vee, 19, 29));
    EXPECT_TRUE(ink(vee, 39, 29));
    EXPECT_FALSE(ink(vee, 29, 22));
    EXPECT_FALSE(ink(vee, 54, 19));
    // One point is a dot at the point moved by half the pen.
    const QImage dot = draw({0, 10, 20});
    // Either of two neighbouring pixels is accepted, since a pen 2 wide has no single middle
    // pixel.
    EXPECT_TRUE(ink(dot, 9, 19) || ink(dot, 8, 18));
    EXPECT_FALSE(ink(dot, 12, 22));
    // The single value is the skipped one, so there is no point to draw; an empty list must be
    // accepted in the same way.
    EXPECT_TRUE(blank(draw({0})));
    EXPECT_TRUE(blank(draw({})));
}

} // namespace
