#pragma once
// A row of segments of which one is selected at a time; the host sets the selection silently
// and hears only the user's presses.

#include <QStringList>
#include <QWidget>
#include <vector>

class QAbstractButton;
class QButtonGroup;

class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    // Styled: flat segments, the selected one blue. Plain: the platform's push buttons, the
    // selected one pressed in, each as high as the row.
    enum class Look { Styled, Plain };
    explicit SegmentedButton(QWidget* parent = nullptr, Look look = Look::Styled);

    void SetSegments(const QStringList& captions, int segmentWidth);
    int SegmentCount() const { return static_cast<int>(mSegments.size()); }
    QString SegmentCaption(int index) const;
    // -1 while nothing is selected.
    int SelectedSegment() const;
    // Selects without raising Pressed; -1 or an index outside the segments clears.
    void SetSelectedSegment(int index);
    // Every segment takes this width; the button's width follows.
    void SetSegmentWidth(int width);
    // Each segment as wide as its caption needs; the button's width follows. Past maxWidth
    // every segment gives up the same number of pixels, so the spare room round the captions
    // goes first and no caption loses more than another.
    void FitSegmentsToCaptions(int maxWidth = QWIDGETSIZE_MAX);
    // The segments share `width` evenly, the first ones a pixel wider while pixels are left.
    void FitSegmentsToWidth(int width);
    void SetSegmentCaption(int index, const QString& caption);
    // Momentary segments act like buttons: a press is heard but nothing stays selected.
    void SetMomentary(bool momentary);

signals:
    void Pressed(int segmentIndex);

private:
    Look mLook;
    QButtonGroup* mGroup = nullptr;
    std::vector<QAbstractButton*> mSegments;
};
