/*
 * Draws one category's block: a bold box on top and, below it, a scrolling column of topic boxes
 * whose question counts the owning window fills in. Ticks flow downward: the category box sets the
 * topic boxes, and a topic box that changes emits TopicTickChanged, while a topic tick never
 * alters the category box. The constructor makes one blank topic box, so a block has at least that
 * one even before any topic is known. Adding a box or resizing the block runs the same layout
 * routine, which also decides whether room is needed for a scroll bar.
 */
#include "practice/setup/TestSetupCheckboxContainerControl.h"

#include "app/GuardedCall.h"
#include "platform/Errors.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>

// For example, "Heart && Lung (12)" is measured as "Heart & Lung (12)"; if that is too wide, only
// "Heart & Lung" is elided, to the room left beside " (12)". A caption without a closing count is
// elided as a whole.
void FittedCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
    // Captions hold "&&" for one ampersand; measure and shorten the text as it shows.
    QString shown = option.text;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    const QFontMetrics metrics = option.fontMetrics;
    QString tooltip;
    if (metrics.horizontalAdvance(shown) > room) {
        static const QRegularExpression count(QStringLiteral("^(.*)( \\(\\d+\\))$"));
        const QRegularExpressionMatch match = count.match(shown);
        const QString name = match.hasMatch() ? match.captured(1) : shown;
        const QString suffix = match.hasMatch() ? match.captured(2) : QString();
        tooltip = shown;
        shown = metrics.elidedText(name, Qt::ElideRight, room - metrics.horizontalAdvance(suffix)) + suffix;
    }
    // The tooltip is set only when it differs, so repeated paints do not send needless change
    // events; a caption that fits again clears it.
    if (toolTip() != tooltip)
        setToolTip(tooltip);
    // The style reads a single "&" as a shortcut mark, so the ampersands are doubled again before
    // drawing.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    option.text = shown;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

TestSetupCheckboxContainerControl::TestSetupCheckboxContainerControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TestSetupCheckboxContainerControl"));
    setFocusPolicy(Qt::NoFocus);
    resize(DesignWidth, DesignHeight);

    mCategory = new TestSetupCategoryCheckBox(QStringLiteral("Category"), this);
    mCategory->setObjectName(QStringLiteral("CategoryCheckBox"));
    QFont bold = mCategory->font();
    bold.setBold(true);
    mCategory->setFont(bold);
    connect(mCategory, &QCheckBox::toggled, this, Guarded([this] { CategoryCheckBox_ValueChanged(); }));

    // The topic boxes start at their design top; past the block's lower edge the area scrolls.
    mScroll = new QScrollArea(this);
    mScroll->setObjectName(QStringLiteral("TopicScrollArea"));
    mScroll->setFrameShape(QFrame::NoFrame);
    mScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // LayOutTopics sizes the topic area itself, so the scroll area must not stretch it.
    mScroll->setWidgetResizable(false);
    mScroll->viewport()->setAutoFillBackground(false);
    mTopicArea = new QWidget;
    mTopicArea->setObjectName(QStringLiteral("TopicArea"));
    mTopicArea->setAutoFillBackground(false);
    mScroll->setWidget(mTopicArea);
    // This comes last because the layout it triggers uses the category box, the scroll area and
    // the topic area.
    CloneTopicCheckbox();
}

TestSetupTopicCheckBox* TestSetupCheckboxContainerControl::TopicCheckBox(int index) const
{
    if (index < 0 || index >= mTopics.size())
        throw OutOfBoundsError(QStringLiteral("There is no topic box %1 in the block.").arg(index));
    return mTopics.at(index);
}

void TestSetupCheckboxContainerControl::CloneTopicCheckbox()
{
    auto* box = new TestSetupTopicCheckBox(QStringLiteral("Topic"), mTopicArea);
    box->setObjectName(QStringLiteral("TopicCheckBox"));
    box->setProperty("index", static_cast<int>(mTopics.size()));
    connect(box, &QCheckBox::toggled, this, [this] { emit TopicTickChanged(); });
    mTopics.append(box);
    // A child added to a parent already on screen stays hidden until it is shown.
    box->show();
    LayOutTopics();
}

QVector<qint64> TestSetupCheckboxContainerControl::RefreshGrandSummary() const
{
    qint64 total = 0;
    qint64 completed = 0;
    for (const TestSetupTopicCheckBox* box : mTopics) {
        total += box->Total;
        completed += box->Completed;
    }
    return {total, completed};
}

TestSetupTopicCheckBox* TestSetupCheckboxContainerControl::TopicCheckBoxFor(const QString& topicId) const
{
    for (TestSetupTopicCheckBox* box : mTopics)
        if (box->TopicID == topicId)
            return box;
    return nullptr;
}

// Setting a box to the state it already has emits no toggled signal. With the category ticked and
// one topic unticked by hand, TickAll(true) therefore calls the handler directly to tick that
// topic again.
void TestSetupCheckboxContainerControl::TickAll(bool ticked)
{
    if (mCategory->isChecked() == ticked)
        CategoryCheckBox_ValueChanged();
    else
        mCategory->setChecked(ticked);
}

void TestSetupCheckboxContainerControl::CategoryCheckBox_ValueChanged()
{
    // Each topic box that changes reports its own tick, which recounts the selection.
    const bool ticked = mCategory->isChecked();
    for (TestSetupTopicCheckBox* box : mTopics)
        box->setChecked(ticked);
}

void TestSetupCheckboxContainerControl::resizeEvent(QResizeEvent*) { LayOutTopics(); }

// At the design height of 300 the scroll area is 260 high and holds 13 boxes of 20; a fourteenth
// makes 280, so the boxes narrow by the scroll bar's width. The scroll area gets its geometry
// first because its height decides this.
void TestSetupCheckboxContainerControl::LayOutTopics()
{
    // Both kinds of box keep their margins of 10 when the block is wider or narrower.
    const int boxWidth = std::max(0, width() - 2 * BoxLeft);
    mCategory->setGeometry(BoxLeft, CategoryTop, boxWidth, BoxHeight);
    mScroll->setGeometry(0, FirstTopicTop, width(), std::max(0, height() - FirstTopicTop));
    const int areaHeight = static_cast<int>(mTopics.size()) * BoxHeight;
    const bool scrolls = areaHeight > mScroll->height();
    const int areaWidth = width() - (scrolls ? mScroll->verticalScrollBar()->sizeHint().width() : 0);
    mTopicArea->resize(areaWidth, areaHeight);
    for (int index = 0; index < mTopics.size(); ++index)
        mTopics[index]->setGeometry(BoxLeft, index * BoxHeight, std::max(0, areaWidth - 2 * BoxLeft), BoxHeight);
}
