// Reads a window's icon with Xlib: screenshot tools cannot capture a pixmap.
// Kept apart from the library's headers, whose names clash with Xlib's.
#include "window_icon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

// Follows the window's WM hints to its icon pixmap and copies that from the server. If a step
// fails or there is no pixmap hint, the result is empty and w and h stay 0.
std::vector<uint32_t> window_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return pixels;
    // The id must be decimal: stoul reads base 10 here, so "0x1a" would stop at the x and give 0.
    XWMHints *hints = XGetWMHints(d, std::stoul(window));
    if (hints && (hints->flags & IconPixmapHint)) {
        ::Window root;
        int x, y;
        unsigned int pw, ph, border, depth;
        // XGetImage needs a rectangle that lies within the pixmap, so its size is asked for first.
        if (XGetGeometry(d, hints->icon_pixmap, &root, &x, &y, &pw, &ph, &border, &depth)) {
            XImage *image = XGetImage(d, hints->icon_pixmap, 0, 0, pw, ph, AllPlanes, ZPixmap);
            if (image) {
                w = static_cast<int>(pw);
                h = static_cast<int>(ph);
                // Pixel (i, j) lands at index j * w + i: in a 32-wide icon, (5, 2) is at 69.
                for (int j = 0; j < h; j++)
                    for (int i = 0; i < w; i++)
                        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xffffff);
                XDestroyImage(image);
            }
        }
    }
    if (hints)
        XFree(hints);
    XCloseDisplay(d);
    return pixels;
}

std::vector<uint32_t> net_wm_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return pixels;
    Atom type;
    int format;
    unsigned long count, left;
    // Null until Xlib allocates a buffer, so the check before XFree also holds when the call
    // fails.
    unsigned char *data = nullptr;
    // The first icon of the list: width, height, then that many ARGB values.
    if (XGetWindowProperty(d, std::stoul(window), XInternAtom(d, "_NET_WM_ICON", False), 0, 2 + 256 * 256, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        data && format == 32 && count >= 2) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);  // Xlib's 32-bit items are longs
        const unsigned long iw = values[0], ih = values[1];
        // A 32 x 32 icon needs 1026 items. The request stops at 65538, so a 512 x 512 icon arrives
        // cut short and gives an empty result.
        if (count >= 2 + iw * ih) {
            w = static_cast<int>(iw);
            h = static_cast<int>(ih);
            for (unsigned long i = 0; i < iw * ih; i++)
                pixels.push_back(static_cast<uint32_t>(values[2 + i]) & 0xffffff);
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return pixels;
}
