#pragma once
// The glossary of SAQ keywords shown over the learning objectives page while the pointer
// rests on its help icon: one two-column list, filled afresh at each showing.

#include <QWidget>

class QTreeWidget;

class cc_SAQKeywords : public QWidget {
    Q_OBJECT
public:
    explicit cc_SAQKeywords(QWidget* parent = nullptr);
    QTreeWidget* lb_Keywords() const { return mList; }

    // Rows "Word" and "Meaning" from the SAQKeywords table, by word; the glossary grows to
    // show them all, up to the height of the page it stands on.
    void Fill();

private:
    QTreeWidget* mList = nullptr;
};
