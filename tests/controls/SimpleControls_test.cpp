#include "support/TarnwickTest.h"

#include "controls/HyperLinkLabel.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/RollbackTextField.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace {
class SimpleControlsTest : public TarnwickTest {};
}

TEST_F(SimpleControlsTest, PopupMenuSetsRowsSilently)
{
    ProgramPopupMenu menu;
    menu.addItems({QStringLiteral("All"), QStringLiteral("2013A"), QStringLiteral("2014B")});
    QList<int> raised;
    QObject::connect(&menu, &ProgramPopupMenu::ChangeTriggered, [&](int index) { raised.append(index); });

    menu.SetListIndexOnly(2);
    menu.SetListIndexOnly(2);
    // Row -1 clears the choice and counts as valid, unlike the row past the end tried below.
    menu.SetListIndexOnly(-1);
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_TRUE(menu.TriggerChangeEvent());

    menu.setCurrentIndex(1);  // as a user's choice or code setting the row directly
    EXPECT_EQ(raised, QList<int>{1});
    // Three items give rows 0 to 2. The next line checks that signalling is still on after the
    // throw; were it left off, later choices would go unnoticed.
    EXPECT_THROW(menu.SetListIndexOnly(3), OutOfBoundsError);
    EXPECT_TRUE(menu.TriggerChangeEvent());
}

TEST_F(SimpleControlsTest, RollbackFieldKeepsItsFocusTextAndFillsSilently)
{
    RollbackTextField field;
    int changes = 0;
    QObject::connect(&field, &RollbackTextField::TextChanged, [&] { ++changes; });
    field.InitialText(QStringLiteral("120"));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(field.PreviousValue.isEmpty());

    QFocusEvent focus(QEvent::FocusIn);
    // Gaining focus is the moment the field copies its text into PreviousValue, so the edit to 12x
    // leaves 120 to go back to.
    QCoreApplication::sendEvent(&field, &focus);
    field.setText(QStringLiteral("12x"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field.PreviousValue, QStringLiteral("120"));

    field.TriggerTextChangedEvent = false;
    field.setText(QStringLiteral("9"));
    EXPECT_EQ(changes, 1);
    // InitialText also switches the signal back on, so the edit to 11 is counted although the flag
    // was off before.
    field.InitialText(QStringLiteral("10"));
    EXPECT_TRUE(field.TriggerTextChangedEvent);
    field.setText(QStringLiteral("11"));
    EXPECT_EQ(changes, 2);
}

TEST_F(SimpleControlsTest, LinkLabelOpensItsAddress)
{
    // An empty target makes the text itself the address; otherwise TargetURL wins over the text.
    struct Case { const char* text; const char* target; const char* opened; } cases[] = {
        {"https://example.org/a", "", "https://example.org/a"},
        {"Source notes", "https://example.org/b", "https://example.org/b"},
    };
    for (const Case& c : cases) {
        HyperLinkLabel label;
        label.setText(QString::fromLatin1(c.text));
        label.TargetURL = QString::fromLatin1(c.target);
        int openings = 0;
        // Connected before show(), because showing the label is what raises Opening.
        QObject::connect(&label, &HyperLinkLabel::Opening, [&] { ++openings; });
        label.show();
        EXPECT_EQ(openings, 1);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
        EXPECT_TRUE(label.font().underline());
        // Released away from the label: the address opens all the same.
        const QPointF away(-50, -50);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        desktop->openedURLs.clear();
        QCoreApplication::sendEvent(&label, &press);
        QCoreApplication::sendEvent(&label, &release);
        EXPECT_EQ(desktop->openedURLs, QStringList{QString::fromLatin1(c.opened)});
    }
}
