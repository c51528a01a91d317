#pragma once
// The About window's agreement page: the end-user licence agreement, read-only, with the
// program's name in it, its title bold and its six headings underlined.

#include <QStringList>
#include <QWidget>

class QTextEdit;

class cc_EULA : public QWidget {
    Q_OBJECT
public:
    explicit cc_EULA(QWidget* parent = nullptr);
    QTextEdit* ta_EULA() const { return mText; }

    // The agreement with the program's name written in.
    static QString AgreementText(const QString& programName);
    static const QStringList& Headings();

private:
    QTextEdit* mText = nullptr;
};
