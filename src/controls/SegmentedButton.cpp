/*
 * Keeps a row of checkable buttons in an exclusive QButtonGroup. A button's group id is its
 * position in mSegments, so the id of a clicked button goes out unchanged as Pressed and comes
 * back from SelectedSegment. SetSegments builds the row; the width methods then fix the segments'
 * widths and resize the widget to match.
 */
#include "controls/SegmentedButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <numeric>

SegmentedButton::SegmentedButton(QWidget* parent, Look look) : QWidget(parent), mLook(look), mGroup(new QButtonGroup(this))
{
    mGroup->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(mGroup, &QButtonGroup::idClicked, this, &SegmentedButton::Pressed);
    if (look == Look::Styled)
        setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #9a9a9a; background: #fbfbfb; padding: 1px 2px; }"
                                     "QToolButton:checked { background: #5b8fd0; color: white; border-color: #3f6fae; }"));
}

void SegmentedButton::SetSegments(const QStringList& captions, int segmentWidth)
{
    // Deleting a button also takes it out of the group and the layout, so the ids can start from 0
    // again.
    for (QAbstractButton* segment : mSegments)
        delete segment;
    mSegments.clear();
    for (int index = 0; index < captions.size(); ++index) {
        QAbstractButton* segment = nullptr;
        if (mLook == Look::Plain) {
            segment = new QPushButton(this);
            // The ignored vertical hint lets a push button fill the height of the row.
            segment->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        } else {
            auto* flat = new QToolButton(this);
            flat->setFocusPolicy(Qt::NoFocus);
            flat->setToolButtonStyle(Qt::ToolButtonTextOnly);
            segment = flat;
        }
        segment->setText(captions[index]);
        segment->setCheckable(true);
        mGroup->addButton(segment, index);
        layout()->addWidget(segment);
        mSegments.push_back(segment);
    }
    SetSegmentWidth(segmentWidth);
}

QString SegmentedButton::SegmentCaption(int index) const
{
    return index >= 0 && index < SegmentCount() ? mSegments[index]->text() : QString();
}

int SegmentedButton::SelectedSegment() const { return mGroup->checkedId(); }

void SegmentedButton::SetSelectedSegment(int index)
{
    // Changing the check state in code makes the group emit its toggle signals; they are held back
    // until the method returns.
    const QSignalBlocker quiet(mGroup);
    if (index < 0 || index >= SegmentCount()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // the row is cleared.
        mGroup->setExclusive(false);
        for (QAbstractButton* segment : mSegments)
            segment->setChecked(false);
        mGroup->setExclusive(true);
        return;
    }
    mSegments[index]->setChecked(true);
}

void SegmentedButton::SetSegmentWidth(int width)
{
    for (QAbstractButton* segment : mSegments)
        segment->setFixedWidth(width);
    resize(width * SegmentCount(), height());
}

void SegmentedButton::FitSegmentsToCaptions(int maxWidth)
{
    std::vector<int> widths;
    int total = 0;
    for (QAbstractButton* segment : mSegments) {
        segment->setMinimumWidth(0);
        segment->setMaximumWidth(QWIDGETSIZE_MAX);
        widths.push_back(segment->sizeHint().width() + 12);
        total += widths.back();
    }
    const int count = SegmentCount();
    // Widths 50, 60 and 70 with maxWidth 170 leave an excess of 10: each segment loses 3 and the
    // first one more, giving 46, 57 and 67. Taking at least count as the limit allows a pixel per
    // segment. An empty row skips the loop, so nothing is divided by zero.
    const int excess = total - std::max(maxWidth, count);
    for (int i = 0; i < count; ++i) {
        // The first segments give up one pixel more until the excess is spread.
        if (excess > 0)
            widths[i] = std::max(1, widths[i] - excess / count - (i < excess % count ? 1 : 0));
        mSegments[i]->setFixedWidth(widths[i]);
    }
    resize(std::accumulate(widths.begin(), widths.end(), 0), height());
}

void SegmentedButton::FitSegmentsToWidth(int width)
{
    const int count = SegmentCount();
    if (count == 0)
        return;
    // A width of 100 over three segments gives 34, 33 and 33.
    for (int i = 0; i < count; ++i)
        mSegments[i]->setFixedWidth(width / count + (i < width % count ? 1 : 0));
    resize(width, height());
}

void SegmentedButton::SetSegmentCaption(int index, const QString& caption)
{
    if (index >= 0 && index < SegmentCount())
        mSegments[index]->setText(caption);
}

void SegmentedButton::SetMomentary(bool momentary)
{
    // Cleared first, while the segments are still checkable. SetSegments makes checkable segments,
    // so momentary mode has to be set again after it.
    SetSelectedSegment(-1);
    for (QAbstractButton* segment : mSegments)
        segment->setCheckable(!momentary);
}
