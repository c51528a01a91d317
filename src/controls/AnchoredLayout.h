#pragma once
// Controls placed at their design rectangles on a page of a design size, each keeping its
// distance to the page edges it is anchored to when the page changes size: anchored left and
// right it stretches with the width, anchored only right it moves with the right edge, and
// the same for top and bottom.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class AnchoredLayout : public QObject {
public:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    // Lays the page's controls out whenever the page is resized.
    AnchoredLayout(QWidget& page, QSize designSize);

    void Add(QWidget* control, const QRect& design, int anchors);
    void Apply();
    // Where a control of that design rectangle and anchors lands on a page of `size`.
    static QRect Place(const QRect& design, int anchors, QSize designSize, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        int anchors;
    };
    void PlaceEntry(const Entry& entry);

    QWidget& mPage;
    QSize mDesignSize;
    std::vector<Entry> mEntries;
};
