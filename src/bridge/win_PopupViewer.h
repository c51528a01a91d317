#pragma once
// A small borderless window over the main window that shows one study-note concept or the
// meaning of one SAQ keyword, and closes as soon as it stops being the active window.

#include <QWidget>

class AutoFocusHTMLViewer;
class QToolButton;

class win_PopupViewer : public QWidget {
    Q_OBJECT
public:
    explicit win_PopupViewer(QWidget* parent = nullptr);

    void PopulateConcept(qint64 conceptId);
    void PopulateSAQKeyword(const QString& keyword);

    AutoFocusHTMLViewer* hv_Popup() const { return mViewer; }

    // The study-note template without its study-note body, ready for one pop-up's content.
    static QString PopupTemplate();
    // Each word of the text starting with a capital.
    static QString TitleCase(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Centre();
    // Makes the pop-up as tall as its page, within the tallest it may be.
    void FitContent();
    void ShowPage(const QString& content);
    AutoFocusHTMLViewer* mViewer = nullptr;
    QToolButton* mClose = nullptr;
    bool mWasActive = false;
    int mTallest = 400;
};
