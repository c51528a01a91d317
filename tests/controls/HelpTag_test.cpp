/*
 * Checks the size, position, line splitting and painting that ShowHelpTag gives a tag, and the
 * error it raises when there is no window to show it in. The fixture puts a control at (20, 30)
 * inside an 800 by 600 window, and expected positions are worked out from that offset. Expected
 * sizes come from the tag's own font metrics instead of fixed pixel counts, so they follow
 * whatever font the platform supplies.
 */
#include "support/TarnwickTest.h"

#include "controls/HelpTagContainerControl.h"
#include "platform/Errors.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace {

class HelpTagTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        window.resize(800, 600);
        control = new QWidget(&window);
        control->setGeometry(20, 30, 300, 200);
    }

    // Repeats the tag's height rule: wrap within the width less 19, add 10, then truncate. A 150
    // wide tag wraps at 131. The 1e6 height only keeps the rectangle from limiting the number of
    // lines.
    static int WrappedHeight(const QString& text, int tagWidth)
    {
        const QFontMetricsF metrics(HelpTagContainerControl::TagFont());
        return static_cast<int>(
            metrics.boundingRect(QRectF(0, 0, tagWidth - 19, 1e6), Qt::TextWordWrap, text).height() + 10);
    }

    // A shown tag becomes a child of this window, which would delete it. The tags are locals of
    // the tests, so they are destroyed first and detach themselves; a tag that outlived the window
    // would be deleted twice.
    QWidget window;
    QWidget* control = nullptr;
};

TEST_F(HelpTagTest, WidthFollowsTheTextOnlyWithAdjustWidth)
{
    const QFontMetricsF metrics(HelpTagContainerControl::TagFont());
    const QString shortText = QStringLiteral("Short note");
    const QString longText = QStringLiteral("A much longer note about the cardiac cycle that cannot fit on one line of a narrow tag");

    HelpTagContainerControl adjusted;
    adjusted.ShowHelpTag(shortText, 400, 0, 0, control, QStringLiteral("left"), true);
    // 400 is only an upper limit here: the short text needs less, so its own advance plus 20
    // decides the width.
    EXPECT_EQ(adjusted.width(), static_cast<int>(metrics.horizontalAdvance(shortText) + 20));
    EXPECT_TRUE(adjusted.AdjustWidth);

    HelpTagContainerControl capped;
    capped.ShowHelpTag(longText, 150, 0, 0, control, QStringLiteral("left"), true);
    EXPECT_EQ(capped.width(), 150);
    EXPECT_EQ(capped.height(), WrappedHeight(longText, 150));
    EXPECT_GT(capped.height(), 2 * metrics.height());  // wrapped onto several lines

    HelpTagContainerControl fixed;
    fixed.ShowHelpTag(shortText, 240, 0, 0, control, QStringLiteral("left"), false);
    EXPECT_EQ(fixed.width(), 240);
    EXPECT_EQ(fixed.height(), WrappedHeight(shortText, 240));
    EXPECT_EQ(fixed.parentWidget(), &window);
    EXPECT_TRUE(fixed.isVisibleTo(&window));
}

TEST_F(HelpTagTest, WindowsLineEndingsGiveTheSameLines)
{
    HelpTagContainerControl unix, windows, oldMac;
    unix.ShowHelpTag(QStringLiteral("one\ntwo\nthree"), 300, 0, 0, control, QString(), true);
    windows.ShowHelpTag(QStringLiteral("one\r\ntwo\r\nthree"), 300, 0, 0, control, QString(), true);
    oldMac.ShowHelpTag(QStringLiteral("one\rtwo\rthree"), 300, 0, 0, control, QString(), true);
    EXPECT_EQ(windows.TagText, unix.TagText);
    EXPECT_EQ(oldMac.TagText, unix.TagText);
    EXPECT_EQ(windows.size(), unix.size());
    const QFontMetricsF metrics(HelpTagContainerControl::TagFont());
    // Three lines of text plus the margin, not one long line and not six.
    EXPECT_GE(unix.height(), static_cast<int>(3 * metrics.height()));
    EXPECT_LT(unix.height(), static_cast<int>(4 * metrics.lineSpacing() + 10));
}

TEST_F(HelpTagTest, PlacementByAlignmentStaysInsideTheWindow)
{
    const QString text = QStringLiteral("Tag");
    const int height = WrappedHeight(text, 200);
    // The offsets count from the control's corner, the expected points from the window's. "right"
    // puts the tag's right edge at x: 20 + 400 - 200 = 220. At x = 100 that gives -80, which
    // becomes 0, with no margin on the left. The right limit does keep 10 clear and wins in a
    // window narrower than the tag: 150 - 200 - 10 = -60.
    struct Case { const char* alignment; double x, y; QSize window; QPoint at; } cases[] = {
        {"right", 100, 50, {800, 600}, {0, static_cast<int>(30 + 50 - height / 2.0)}},  // clipped at the left edge
        {"RIGHT", 400, 50, {800, 600}, {20 + 400 - 200, static_cast<int>(30 + 50 - height / 2.0)}},
        {"center", 300, 100, {800, 600}, {20 + 300 - 100, static_cast<int>(30 + 100 - height / 2.0)}},
        {"left", 300, 100, {800, 600}, {20, 30}},                            // offsets ignored
        {"", 300, 100, {800, 600}, {20, 30}},
        {"center", 790, 590, {800, 600}, {800 - 200 - 10, 600 - height - 10}},  // kept Margin clear
        {"left", 0, 0, {150, 600}, {150 - 200 - 10, 30}},                   // narrow window: negative
    };
    for (const Case& c : cases) {
        window.resize(c.window);
        HelpTagContainerControl tag;
        tag.ShowHelpTag(text, 200, c.x, c.y, control, QString::fromLatin1(c.alignment), false);
        EXPECT_EQ(tag.pos(), c.at) << c.alignment << " " << c.x;
        EXPECT_EQ(tag.size(), QSize(200, height));
    }
}

TEST_F(HelpTagTest, PaintsALightBoxWithAGreyBorder)
{
    HelpTagContainerControl tag;
    tag.ShowHelpTag(QStringLiteral("Box"), 120, 0, 0, control, QString(), false);
    EXPECT_EQ(tag.HelpTagCanvas()->geometry(), tag.rect());
    QImage image(tag.size(), QImage::Format_ARGB32);
    // Magenta is in neither the box nor the border, so a pixel that was missed fails the colour
    // checks.
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        tag.HelpTagCanvas_Paint(painter);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixelColor(tag.width() - 1, tag.height() - 1), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixelColor(tag.width() - 3, 2), QColor(0xFA, 0xFA, 0xFA));
    bool text = false;
    // The box has lightness 250 and the border 204, so neither can pass for text below 150.
    for (int x = 10; x < 40 && !text; ++x)
        for (int y = 2; y < tag.height() - 2 && !text; ++y)
            text = image.pixelColor(x, y).lightness() < 150;
    EXPECT_TRUE(text) << "the text is drawn in dark grey";
}

TEST_F(HelpTagTest, AControlWithoutWindowIsAnError)
{
    HelpTagContainerControl tag;
    QWidget orphan;
    // QWidget::window() returns the widget itself when it has no parent, yet such a control must
    // still count as having no window.
    EXPECT_THROW(tag.ShowHelpTag(QStringLiteral("x"), 100, 0, 0, &orphan, QString(), false), NilObjectError);
    EXPECT_THROW(tag.ShowHelpTag(QStringLiteral("x"), 100, 0, 0, nullptr, QString(), false), NilObjectError);
}

} // namespace
