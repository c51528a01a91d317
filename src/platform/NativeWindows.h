#pragma once
// What a native window shows where the program has not drawn yet: when it first appears, in
// the area a resize uncovers, and where another window was. Left to the windowing system
// that is black (or what lay underneath) until the first paint.

#include <QColor>
#include <cstdint>
#include <memory>

class QWidget;

class NativeWindows {
public:
    virtual ~NativeWindows() = default;
    // The colour the windowing system fills the window's undrawn areas with. Does nothing while
    // the widget has no native window, or where the platform has no such colour (offscreen,
    // Wayland, where a window only appears with its first frame).
    virtual void SetBackground(QWidget& window, const QColor& colour) = 0;
};

namespace Platform {
NativeWindows& TheNativeWindows();
std::unique_ptr<NativeWindows> SetNativeWindows(std::unique_ptr<NativeWindows> windows);

// The pixel value of the colour in a true-colour visual with these channel masks and depth.
// Bits of the depth outside the three masks (a 32-bit visual's alpha) are set: opaque.
std::uint32_t TrueColourPixel(const QColor& colour, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, int depth);
}

// X11 through the connection Qt's own platform plugin opened.
class XcbNativeWindows final : public NativeWindows {
public:
    void SetBackground(QWidget& window, const QColor& colour) override;
};
