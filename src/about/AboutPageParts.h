#pragma once
// What the About window's pages share: their design size, and labels in the window's plain
// style (system font, black, not selectable) placed at design boxes that follow the page.

#include <QRect>
#include <QString>

class EdgeLocks;
class QLabel;
class QWidget;

namespace AboutPageParts {

inline constexpr int PageWidth = 850;
inline constexpr int PageHeight = 500;

enum Edges : int { LeftTop = 3, LeftTopRight = 7, LeftBottom = 9, RightBottom = 12, All = 15 };

class Page {
public:
    // Makes the page transparent at its design size; its controls keep their edges from now on.
    explicit Page(QWidget& page);
    QLabel* Label(const QString& name, const QString& text, const QRect& box, int edges, bool bold = false);
    void Place(QWidget* control, const QRect& box, int edges);

private:
    QWidget& mPage;
    EdgeLocks* mLocks;
};

} // namespace AboutPageParts
