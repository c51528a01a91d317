#pragma once
// The "Appearance" tab: nine theme previews (a click makes that theme the program's theme)
// and the rows of the MCQ emoji and font-size choosers.

#include "themes/Module_Themes.h"
#include "themes/ui/ThemeNavButton.h"

#include <QWidget>
#include <array>

class AutoFocusHTMLViewer;

class cc_Themes : public QWidget, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_Themes(QWidget* parent = nullptr);

    ThemeNavButton* AccountSettingsThemeNavButton(int index) const;
    AutoFocusHTMLViewer* hv_EmojiChooser() const { return mEmojiChooser; }
    AutoFocusHTMLViewer* hv_CSSFontSizeChooser() const { return mFontSizeChooser; }

    // The chooser rows, with the stored choice checked and highlighted.
    static QString EmojiBlock();
    static QString FontSizeBlock();
    static QString emojiCSS();
    // The whole chooser page around its rows.
    static QString ChooserPage(const QString& rows);

    // The page's opening: fills both choosers from the preferences as they are now. Runs at
    // the first show unless called earlier.
    void Event_Opening();
    void LoadEmojiChooser();
    void LoadFontSizeChooser();

    // Checks the row of that size name in the font-size chooser, as a click would, so the
    // page stores the size; a row already checked sends nothing.
    void ChangeFontSize(const QString& size) override;

    // The Font Size menu while this tab is shown: each drives the chooser and reports the
    // command handled.
    void AddMenuHandlers();
    bool FontSizeSmallItem_Action();
    bool FontSizeDefaultItem_Action(int index);
    bool FontSizeLargeItem_Action();
    bool FontSizeLargerItem_Action();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AccountSettingsThemeNavButton_Opening(ThemeNavButton* button, int index);
    void AccountSettingsThemeNavButton_PostClick(CanvasButton* button);

    std::array<ThemeNavButton*, 9> mPreviews{};
    AutoFocusHTMLViewer* mEmojiChooser = nullptr;
    AutoFocusHTMLViewer* mFontSizeChooser = nullptr;
    bool mOpened = false;
};
