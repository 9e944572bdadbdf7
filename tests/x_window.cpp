// A window's icon is read with Xlib: screenshot tools cannot capture a pixmap.
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

namespace {

// A connection of its own to the display, closed however the caller leaves.
using display_ptr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// Holds null when the display can't be opened, so each caller tests get() before any Xlib call;
// unique_ptr runs XCloseDisplay only on a non-null pointer.
display_ptr open_display(const std::string &display)
{
    return {XOpenDisplay(display.c_str()), XCloseDisplay};
}

}  // namespace

// Reads the pixmap named in the window's WM_HINTS. `window` is the id as decimal text, since
// std::stoul reads base 10 here and throws on text that is no number. The size stays 0 x 0 and the
// result empty unless the whole image was fetched.
std::vector<uint32_t> window_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return pixels;
    XWMHints *hints = XGetWMHints(d, std::stoul(window));
    // icon_pixmap means something only when its flag is set.
    if (hints && (hints->flags & IconPixmapHint)) {
        ::Window root;
        int x, y;
        unsigned int pw, ph, border, depth;
        if (XGetGeometry(d, hints->icon_pixmap, &root, &x, &y, &pw, &ph, &border, &depth)) {
            XImage *image = XGetImage(d, hints->icon_pixmap, 0, 0, pw, ph, AllPlanes, ZPixmap);
            if (image) {
                w = static_cast<int>(pw);
                h = static_cast<int>(ph);
                // Row by row from the top, so pixel (i, j) lands at index j * w + i. The mask
                // keeps the low 24 bits and drops whatever a deeper pixmap has above them.
                for (int j = 0; j < h; j++)
                    for (int i = 0; i < w; i++)
                        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xffffff);
                XDestroyImage(image);
            }
        }
    }
    if (hints)
        XFree(hints);
    return pixels;
}

// Unlike window_icon, this keeps the top byte of each value, the alpha. A missing or unusable
// property gives an empty result and 0 x 0.
std::vector<uint32_t> net_wm_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return pixels;
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char *data = nullptr;
    // The first icon of the list: width, height, then that many ARGB values.
    if (XGetWindowProperty(d, std::stoul(window), XInternAtom(d, "_NET_WM_ICON", False), 0, 2 + 256 * 256, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        data && format == 32 && count >= 2) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);  // Xlib's 32-bit items are longs
        const unsigned long iw = values[0], ih = values[1];
        // The request stops at 2 + 256 * 256 items, so a first icon of 32 x 32 needs 1026 and
        // fits, while one with more than 65536 pixels fails here and is reported as none.
        if (count >= 2 + iw * ih) {
            w = static_cast<int>(iw);
            h = static_cast<int>(ih);
            for (unsigned long i = 0; i < iw * ih; i++)
                pixels.push_back(static_cast<uint32_t>(values[2 + i]));
        }
    }
    if (data)
        XFree(data);
    return pixels;
}

// Accepts a property of any type and reports that type's name in `type`, so a caller can tell one
// text encoding from another. Both strings stay empty if the property is absent or isn't made of
// bytes. The length of 4096 counts 32-bit units, so text is cut after 16384 bytes.
std::string text_property(const std::string &display, const std::string &window, const std::string &name,
                          std::string &type)
{
    std::string text;
    type.clear();
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return text;
    Atom type_atom;
    int format;
    unsigned long count, left;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, std::stoul(window), XInternAtom(d, name.c_str(), False), 0, 4096, False,
                           AnyPropertyType, &type_atom, &format, &count, &left, &data) == Success &&
        data && type_atom != None && format == 8) {
        char *type_name = XGetAtomName(d, type_atom);
        type = type_name;
        XFree(type_name);
        // Copied by count, not up to a zero, so a property holding several zero-terminated strings
        // keeps them all.
        text.assign(reinterpret_cast<const char *>(data), count);
    }
    if (data)
        XFree(data);
    return text;
}

// Returns -1 for no connection, no such property or another type. At most one item is requested,
// so a longer list yields its first value.
long cardinal_property(const std::string &display, const std::string &window, const std::string &name)
{
    long value = -1;
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return value;
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, std::stoul(window), XInternAtom(d, name.c_str(), False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<const long *>(data);  // Xlib's 32-bit items are longs
    if (data)
        XFree(data);
    return value;
}

// True means the window lists WM_DELETE_WINDOW among its protocols and the message was sent, not
// that the window has closed.
bool send_close_request(const std::string &display, const std::string &window)
{
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return false;
    const ::Window w = std::stoul(window);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom *taken = nullptr;
    int count = 0;
    bool takes_it = false;
    if (XGetWMProtocols(d, w, &taken, &count)) {
        for (int i = 0; i < count; i++)
            takes_it = takes_it || taken[i] == delete_window;
        XFree(taken);
    }
    if (takes_it) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        takes_it = XSendEvent(d, w, False, NoEventMask, &e) != 0;
        // Waits until the server has processed the request, so it is no longer queued on return.
        XSync(d, False);
    }
    return takes_it;
}
