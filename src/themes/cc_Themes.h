#pragma once
// The "Appearance" tab: nine theme previews (a click makes that theme the program's theme)
// and the rows of the MCQ emoji and font-size choosers.

#include "themes/ThemeNavButton.h"

#include <QWidget>
#include <array>

class cc_Themes : public QWidget {
    Q_OBJECT
public:
    explicit cc_Themes(QWidget* parent = nullptr);

    ThemeNavButton* AccountSettingsThemeNavButton(int index) const;

    // The chooser rows, with the stored choice checked and highlighted.
    static QString EmojiBlock();
    static QString FontSizeBlock();
    static QString emojiCSS();

private:
    void AccountSettingsThemeNavButton_Opening(ThemeNavButton* button, int index);
    void AccountSettingsThemeNavButton_PostClick(CanvasButton* button);

    std::array<ThemeNavButton*, 9> mPreviews{};
};
