/*
 * Finds the X11 pixel value for a colour and sets it as a native window's background. The window's
 * visual is looked up first, since its channel masks and depth decide how the colour is packed.
 * One shared instance is made at first use and can be replaced. Built without xcb, setting a
 * background does nothing.
 */
#include "platform/NativeWindows.h"

#include <QGuiApplication>
#include <QWidget>
#include <bit>
#include <cstdlib>

#ifdef TARNWICK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

std::unique_ptr<NativeWindows> gNativeWindows;

// The channel value (0-255) scaled to the width of the mask and moved to its place.
std::uint32_t ScaledChannel(int value, std::uint32_t mask)
{
    // An empty mask has no lowest set bit: the count below would be 32, and shifting by that much
    // is undefined.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    // Adding 127 rounds to nearest. With mask 0xF800 the shift is 11 and top is 31, so 128 gives
    // (3968 + 127) / 255 = 16, placed as 0x8000.
    return static_cast<std::uint32_t>((value * top + 127) / 255) << shift;
}

#ifdef TARNWICK_HAVE_XCB
// The visual's type in the connection's setup, or null.
const xcb_visualtype_t* FindVisual(xcb_connection_t* connection, xcb_visualid_t id, int& depth)
{
    // A visual does not carry its own depth, so the walk goes screen, depth, visual and reports
    // the depth it was found under. `depth` is left untouched when nothing matches.
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen))
        for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem; xcb_depth_next(&depths))
            for (auto visual = xcb_depth_visuals_iterator(depths.data); visual.rem; xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id) {
                    depth = depths.data->depth;
                    return visual.data;
                }
    return nullptr;
}
#endif

} // namespace

namespace Platform {

NativeWindows& TheNativeWindows()
{
    if (!gNativeWindows)
        gNativeWindows = std::make_unique<XcbNativeWindows>();
    return *gNativeWindows;
}

// Swapping hands the previous owner back, null if none was made yet. Passing null makes the next
// TheNativeWindows() build the default again.
std::unique_ptr<NativeWindows> SetNativeWindows(std::unique_ptr<NativeWindows> windows)
{
    std::swap(gNativeWindows, windows);
    return windows;
}

std::uint32_t TrueColourPixel(const QColor& colour, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, int depth)
{
    const QColor rgb = colour.toRgb();
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. At depth 32 with 8-bit
    // masks in the low 24 bits, 0xFF000000 remains to be set; at depth 24 nothing does.
    const std::uint32_t depthMask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
    return ScaledChannel(rgb.red(), redMask) | ScaledChannel(rgb.green(), greenMask) | ScaledChannel(rgb.blue(), blueMask)
        | (depthMask & ~(redMask | greenMask | blueMask));
}

} // namespace Platform

void XcbNativeWindows::SetBackground(QWidget& window, const QColor& colour)
{
#ifdef TARNWICK_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Unlike winId(), this does not create a native window as a side effect; it gives 0 instead.
    const WId id = window.internalWinId();
    if (!x11 || !x11->connection() || id == 0)
        return;
    xcb_connection_t* connection = x11->connection();
    const auto nativeWindow = static_cast<xcb_window_t>(id);
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, nativeWindow), nullptr);
    if (!attributes)
        return;
    int depth = 0;
    const xcb_visualtype_t* visual = FindVisual(connection, attributes->visual, depth);
    // The reply is ours to free. `visual` stays valid, as it points into the setup data the
    // connection owns.
    std::free(attributes);
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return;
    const std::uint32_t pixel = Platform::TrueColourPixel(colour, visual->red_mask, visual->green_mask, visual->blue_mask, depth);
    xcb_change_window_attributes(connection, nativeWindow, XCB_CW_BACK_PIXEL, &pixel);
    // xcb only queues the request; without the flush it could wait in the buffer while the window
    // is already showing.
    xcb_flush(connection);
#else
    (void)window;
    (void)colour;
#endif
}
