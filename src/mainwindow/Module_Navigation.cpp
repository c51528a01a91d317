/*
 * Holds the navigation state as namespace globals, carries the category and topic selections to
 * and from the preferences, lists category and topic columns from the question bank, and paints
 * wrapped captions. RestoreSelections has to run before the selections are relied on, since until
 * then they are Cat1 and empty topics. The two list functions check the column name and then share
 * ColumnTexts.
 */
#include "mainwindow/Module_Navigation.h"

#include "app/Module_Preferences.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Module_Navigation {

PageEnum SelectedPage = PageEnum::Dashboard;
PageEnum PreviousPage = PageEnum::Dashboard;
PageEnum SecondPreviousPage = PageEnum::Dashboard;
QPointer<QWidget> mSelectedPrimaryLayout;
QPointer<QWidget> mSelectedAuxiliaryLayout;
QPointer<QWidget> mSelectedTertiaryLayout;
CatEnum SelectedCategory = CatEnum::Cat1;
QString SelectedTopicCat1, SelectedTopicCat2, SelectedTopicCat3, SelectedTopicCat4;

bool IsAnAncillaryPage(PageEnum page)
{
    return page == PageEnum::TestStatistics || page == PageEnum::GlobalSearch;
}

void RestoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    // Stored as text at first and as an integer once written back; both select the same.
    const QString category = prefs.Text(QStringLiteral("selectedCategory"));
    // Text that is empty or not a number converts to 0, so it falls back to Cat1 just as an
    // out-of-range 7 does; "3" gives Cat3.
    const int value = category.toInt();
    SelectedCategory = value >= 1 && value <= 4 ? static_cast<CatEnum>(value) : CatEnum::Cat1;
    SelectedTopicCat1 = prefs.Text(QStringLiteral("selectedTopicCat1"));
    SelectedTopicCat2 = prefs.Text(QStringLiteral("selectedTopicCat2"));
    SelectedTopicCat3 = prefs.Text(QStringLiteral("selectedTopicCat3"));
    SelectedTopicCat4 = prefs.Text(QStringLiteral("selectedTopicCat4"));
}

void StoreSelections()
{
    auto& prefs = Module_Preferences::Store();
    prefs.Set(QStringLiteral("selectedCategory"), static_cast<int>(SelectedCategory));
    prefs.Set(QStringLiteral("selectedTopicCat1"), SelectedTopicCat1);
    prefs.Set(QStringLiteral("selectedTopicCat2"), SelectedTopicCat2);
    prefs.Set(QStringLiteral("selectedTopicCat3"), SelectedTopicCat3);
    prefs.Set(QStringLiteral("selectedTopicCat4"), SelectedTopicCat4);
}

namespace {
QStringList ColumnTexts(const QString& sql, const QVariantList& values)
{
    QStringList texts;
    if (!Module_Database::MainDatabase)
        return texts;
    auto records = Module_Database::MainDatabase->Select(sql, values);
    // One entry per row, in the order of the query, so an entry's index is its row's position.
    for (const auto& row : records->Rows())
        texts.append(row.value(0).toString());
    return texts;
}
} // namespace

QStringList CategoryArray(const QString& column)
{
    // A column name cannot be bound as an SQL parameter and goes into the statement as text, so
    // only these exact, case-sensitive names get through.
    static const QStringList columns{QStringLiteral("Category_ID"), QStringLiteral("CategoryName"), QStringLiteral("CategoryShortName")};
    if (!columns.contains(column))
        return {};
    return ColumnTexts(QStringLiteral("SELECT %1 FROM Categories ORDER BY CategoryOrder").arg(column), {});
}

QStringList TopicArray(const QString& column, CatEnum category)
{
    static const QStringList columns{QStringLiteral("Topic_ID"), QStringLiteral("TopicName"), QStringLiteral("TopicShortName")};
    if (!columns.contains(column))
        return {};
    return ColumnTexts(QStringLiteral("SELECT %1 FROM Topics WHERE Category_fID = ? ORDER BY TopicOrder").arg(column),
                       {static_cast<int>(category)});
}

void CentreWrapText(QPainter& g, int width, int height, const QString& text, int fontSize, const QColor& colour,
                    bool bold, int margin)
{
    // Measuring uses the context's font as it is, before the caption's font is set.
    const QFontMetricsF measure(g.font());
    const double lineHeight = 1.3 * measure.boundingRect(QRectF(0, 0, 100, 1000), Qt::TextWordWrap, QStringLiteral("testy")).height();
    const double available = width - 2.0 * margin;
    const QStringList words = text.split(QLatin1Char(' '));
    QString first = words.value(0), second;
    // Tries the longest run of leading words first and drops one from the end each time. If three
    // words are too wide but two fit, the first two form the upper line and the third the lower.
    for (qsizetype last = words.size() - 1; last >= 0; --last) {
        const QString candidate = words.mid(0, last + 1).join(QLatin1Char(' ')).trimmed();
        if (measure.horizontalAdvance(candidate) <= available) {
            first = candidate;
            second = words.mid(last + 1).join(QLatin1Char(' ')).trimmed();
            break;
        }
    }
    if (first.isEmpty() && second.isEmpty())
        return;
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(std::max(1, fontSize));
    font.setBold(bold);
    g.save();
    g.setFont(font);
    g.setPen(colour);
    const QFontMetricsF drawn(font);
    // drawText takes a baseline, so the descent is subtracted from the wanted bottom edge; half
    // the line's width is taken off the middle to centre it.
    auto drawLine = [&](const QString& line, double bottom) {
        g.drawText(QPointF(width / 2.0 - drawn.horizontalAdvance(line) / 2.0, bottom - drawn.descent()), line);
    };
    if (second.isEmpty()) {
        // With height 40 and lineHeight 20 the bottom edge lies at 26; two lines instead sit
        // either side of the middle, the upper one ending at 18.
        drawLine(first, (height + lineHeight) / 2.0 - 4);
    } else {
        drawLine(first, height / 2.0 - 2);
        drawLine(second, height / 2.0 + drawn.height());
    }
    // Gives the caller back its own font and pen, which the next caption's measuring depends on.
    g.restore();
}

} // namespace Module_Navigation
