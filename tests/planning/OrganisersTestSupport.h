#pragma once
// The fixture of the My Resources and tutor's corner tests: the program opened on the shipped
// bank, a topic chosen, and small helpers to make files and read the user data.

#include "mainwindow/MainWindowTestSupport.h"

#include "app/Module_Preferences.h"
#include "controls/EditableListBox.h"
#include "platform/Sqlite.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace OrganisersTest {

class Fixture : public MainWindowTest::Fixture {
protected:
    void SetUp() override
    {
        MainWindowTest::Fixture::SetUp();
        OpenProgram();
        // The theme the pages' buttons draw with, as the main window's opening sets it.
        Module_Themes::InitializeThemes();
        Module_Themes::SetTheme(Module_Themes::Themes::Classic);
        Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
        Module_Navigation::SelectedTopicCat1 = QStringLiteral("2");
    }

    // A file below the test's home with the given content; its path.
    QString MakeFile(const QString& relative, const QByteArray& content)
    {
        const QString path = HomePath() + QStringLiteral("/files/") + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, content);
        return path;
    }
    static std::vector<QVariantList> Rows(const QString& sql, const QVariantList& values = {})
    {
        return Module_Database::MainDatabase->Select(sql, values)->Rows();
    }
    static qint64 Count(const QString& sql, const QVariantList& values = {})
    {
        return Rows(sql, values).at(0).at(0).toLongLong();
    }
    static QStringList Column(EditableListBox& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.rowCount(); ++row)
            texts.append(list.item(row, column) ? list.item(row, column)->text() : QString());
        return texts;
    }
};

// A press and release of the left button in the middle of a cell, as the user clicks it.
inline void ClickCell(EditableListBox& list, int row, int column)
{
    const QRect cell(list.columnViewportPosition(column), list.rowViewportPosition(row), list.columnWidth(column), list.rowHeight(row));
    const QPointF point(cell.center());
    QMouseEvent press(QEvent::MouseButtonPress, point, list.viewport()->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, list.viewport()->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &release);
}

} // namespace OrganisersTest
