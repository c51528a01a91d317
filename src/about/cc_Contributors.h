#pragma once
// The contributors page: the question bank's contributor groups and contributors as one page
// in the study-note template. The About window does not offer it in this edition.

#include <QWidget>

class AutoFocusHTMLViewer;

class cc_Contributors : public QWidget {
    Q_OBJECT
public:
    explicit cc_Contributors(QWidget* parent = nullptr);
    AutoFocusHTMLViewer* hv_Contributors() const { return mViewer; }

    // Builds the page from the question bank and loads it.
    void LoadContributors();
    // The page text: the study-note template with the group list, the contributor list and
    // the contributors' sections.
    static QString ContributorsHTML();

private:
    AutoFocusHTMLViewer* mViewer = nullptr;
};
