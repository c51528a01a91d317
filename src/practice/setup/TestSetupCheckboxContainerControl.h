#pragma once
// One category's block of the test set-up window: a bold category box that ticks or unticks
// all its topics, and one box per topic holding the topic's question counts. The topic boxes
// sit in a scrolling area, so a category with many topics shows them all.

#include <QCheckBox>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QScrollArea;

// A check box whose caption, when too long for the box, is shortened with an ellipsis before
// a closing count such as " (12)", so the count stays readable; the whole caption is then its
// tooltip.
class FittedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TestSetupCategoryCheckBox : public FittedCheckBox {
    Q_OBJECT
public:
    using FittedCheckBox::FittedCheckBox;
    QString CategoryID;
    QString CategoryName;
    // The Topic_ID of each topic box, in box order.
    QStringList TopicArray;
};

class TestSetupTopicCheckBox : public FittedCheckBox {
    Q_OBJECT
public:
    using FittedCheckBox::FittedCheckBox;
    qint64 Completed = 0;
    QString TopicID;
    // The short name as captions show it: every "&" doubled.
    QString TopicName;
    qint64 Total = 0;
};

class TestSetupCheckboxContainerControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 200;
    static constexpr int DesignHeight = 300;
    static constexpr int BoxLeft = 10;
    static constexpr int CategoryTop = 10;
    static constexpr int FirstTopicTop = 40;
    static constexpr int BoxHeight = 20;

    explicit TestSetupCheckboxContainerControl(QWidget* parent = nullptr);

    TestSetupCategoryCheckBox* CategoryCheckBox() const { return mCategory; }
    // Throws OutOfBoundsError outside 0 to TopicCheckboxUbound.
    TestSetupTopicCheckBox* TopicCheckBox(int index) const;
    int TopicCheckboxUbound() const { return static_cast<int>(mTopics.size()) - 1; }
    // Adds a box in its design state directly below the last one.
    void CloneTopicCheckbox();
    // The sums of Total (element 0) and Completed (element 1) over every topic box.
    QVector<qint64> RefreshGrandSummary() const;
    // Sets the category box, and through it every topic box, to the tick; topic boxes follow
    // even when the category box already showed it.
    void TickAll(bool ticked);
    // The topic box of the topic id, or null.
    TestSetupTopicCheckBox* TopicCheckBoxFor(const QString& topicId) const;

signals:
    // A topic box changed its tick (by a click or by code).
    void TopicTickChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CategoryCheckBox_ValueChanged();
    void LayOutTopics();

    TestSetupCategoryCheckBox* mCategory = nullptr;
    QScrollArea* mScroll = nullptr;
    QWidget* mTopicArea = nullptr;
    QVector<TestSetupTopicCheckBox*> mTopics;
};
