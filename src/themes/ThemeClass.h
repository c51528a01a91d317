#pragma once
// One colour (or picture) theme: the colours of the navigation buttons by state, the header
// gradient, the caption text and the page body.

#include "app/ThemeValues.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <optional>

// A theme dictionary: text keys ("active", "start", ...) and button-state keys (0, 1, 2).
struct ThemeEntries {
    std::map<QString, QColor> colours;
    std::map<int, QColor> states;
    std::map<QString, QImage> pictures;
};

class ThemeClass {
public:
    ThemeClass(QString name, Module_Themes::Themes value);
    virtual ~ThemeClass() = default;

    virtual QColor GetCaptionColor(const QString& key) const;
    virtual QColor GetCatBtnColor(int state, bool active) const;
    virtual QImage GetCatBtnPic(bool active) const;
    virtual QColor GetHeaderColor(const QString& key) const;
    virtual QImage GetHeaderPic() const;
    virtual QColor GetTitleHeaderColor() const;
    virtual QColor GetTopicBtnColor(int state, bool active) const;
    virtual QImage GetTopicBtnPic(bool active) const;

    // Thirteen colours: cat active, normal, pressed, hover; topic the same; header start,
    // end; caption normal, active; body.
    virtual void Load(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4, const QColor& c5,
                      const QColor& c6, const QColor& c7, const QColor& c8, const QColor& c9, const QColor& c10,
                      const QColor& c11, const QColor& c12, const QColor& c13);
    virtual void LoadPictorial(const QImage& p1, const QImage& p2, const QImage& p3, const QImage& p4,
                               const QColor& c1, const QColor& c2, const QColor& c3);
    // `dark` picks dark caption text for light buttons; a body of opaque 000000 is derived.
    virtual void LoadStandard(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4, bool dark,
                              const QColor& body);
    virtual void LoadStandard(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4,
                              const QColor& c5, const QColor& c6);

    QColor BodyColor = QColor(0, 0, 0);
    std::optional<ThemeEntries> Caption;
    std::optional<ThemeEntries> CatBtn;
    std::optional<ThemeEntries> Header;
    bool IsPictureTheme = false;
    QString Name;
    Module_Themes::Themes ThemeEnum;
    std::optional<ThemeEntries> TopicBtn;

private:
    void LoadDerived(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4);
    void ClearEntries();
    static void SetButtonColours(ThemeEntries& button, const QColor& active, const QColor& normal, const QColor& pressed,
                                 const QColor& mouseOver);
    const ThemeEntries& Require(const std::optional<ThemeEntries>& entries) const;
};
