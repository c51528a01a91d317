#pragma once
// The About window's version page: the logo band with the spaced program name, and below it
// the version, build date, copyright, web site and agreement notice.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QWidget>

class QLabel;

class cc_Version : public QWidget {
    Q_OBJECT
public:
    explicit cc_Version(QWidget* parent = nullptr);
    QLabel* lbl_Build() const { return mBuild; }

    // The label's eight lines for that build moment, year and locale.
    static QString BuildText(const QDateTime& built, int year, const QLocale& locale, const QString& website);
    // A locale's medium date: its long form without the weekday and with short month names.
    static QString MediumDate(const QDate& date, const QLocale& locale);
    // "T  a  r  n  w  i  c  k".
    static QString SpacedName(const QString& name);

private:
    QLabel* mBuild = nullptr;
};
