#include "submissions/UserSubmittedWindowParts.h"

#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace UserSubmittedWindowParts {

// The question's text, or empty when the bank has no such row.
QString QuestionText(const QString& sql, qint64 id)
{
    if (!Module_Database::MainDatabase)
        return {};
    auto rows = Module_Database::MainDatabase->Select(sql, {id});
    return rows->EndOfFile() ? QString() : rows->Field(0).toString();
}

void BuildWindow(QDialog& window, const QString& title, const QString& question)
{
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(question.isEmpty() ? QStringLiteral("This question is not in the question bank.") : question, &window);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace UserSubmittedWindowParts
