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

// Gives a null pointer when the display cannot be opened. unique_ptr does not call XCloseDisplay
// on null, so callers only have to check before use.
display_ptr open_display(const std::string &display)
{
    return {XOpenDisplay(display.c_str()), XCloseDisplay};
}

// A property of the window as Xlib gives it: its type and format, and its
// first `length` items (Xlib's 32-bit items are longs); no data if it has none.
struct window_property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, decltype(&XFree)> data{nullptr, XFree};
};

// `length` counts 32-bit units whatever the property's format, so a format-8 property can give up
// to four times as many bytes. When the property exists with another type than the one asked for,
// Xlib still reports success, with the actual type and no items, so callers check type or count as
// well as data.
window_property read_property(Display *d, const std::string &window, const std::string &name, Atom type,
                              long length)
{
    window_property p;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    // The window id travels as decimal text; std::stoul throws if it is empty or not a number.
    const int read = XGetWindowProperty(d, std::stoul(window), XInternAtom(d, name.c_str(), False), 0, length,
                                        False, type, &p.type, &p.format, &p.count, &left, &data);
    p.data.reset(data);
    if (read != Success)
        p.data.reset();
    return p;
}

}  // namespace

std::vector<uint32_t> window_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    const display_ptr connection = open_display(display);
    Display *d = connection.get();
    if (!d)
        return pixels;
    // Null when the window has no WM_HINTS property.
    XWMHints *hints = XGetWMHints(d, std::stoul(window));
    // The icon_pixmap field means something only when its flag is set.
    if (hints && (hints->flags & IconPixmapHint)) {
        ::Window root;
        int x, y;
        unsigned int pw, ph, border, depth;
        // A pixmap is a drawable like a window, so its size can be asked for the same way.
        // XGetImage needs it, as a rectangle reaching outside the pixmap is an error.
        if (XGetGeometry(d, hints->icon_pixmap, &root, &x, &y, &pw, &ph, &border, &depth)) {
            XImage *image = XGetImage(d, hints->icon_pixmap, 0, 0, pw, ph, AllPlanes, ZPixmap);
            if (image) {
                // Set only once the image is in hand, so any earlier failure leaves 0 by 0 with no
                // pixels.
                w = static_cast<int>(pw);
                h = static_cast<int>(ph);
                // Pixel (i, j) lands at j * w + i. The mask drops whatever lies above the 24
                // colour bits: 0xff123456 becomes 0x123456.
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

std::vector<uint32_t> net_wm_icon(const std::string &display, const std::string &window, int &w, int &h)
{
    std::vector<uint32_t> pixels;
    w = h = 0;
    const display_ptr connection = open_display(display);
    if (!connection)
        return pixels;
    // The first icon of the list: width, height, then that many ARGB values.
    const window_property p = read_property(connection.get(), window, "_NET_WM_ICON", XA_CARDINAL, 2 + 256 * 256);
    // Both size values must be there before they are read below.
    if (!p.data || p.format != 32 || p.count < 2)
        return pixels;
    // Format-32 items arrive as longs, 8 bytes each on 64-bit Linux, so they cannot be read as an
    // array of uint32_t.
    const auto *values = reinterpret_cast<const unsigned long *>(p.data.get());
    const unsigned long iw = values[0], ih = values[1];
    // An icon cut short by the read limit of 65538 items counts as none: 48 by 48 needs 2306 and
    // fits, 300 by 300 needs 90002 and gives an empty result.
    if (p.count >= 2 + iw * ih) {
        w = static_cast<int>(iw);
        h = static_cast<int>(ih);
        // The cast keeps the low 32 bits of each long, which hold the ARGB value.
        for (unsigned long i = 0; i < iw * ih; i++)
            pixels.push_back(static_cast<uint32_t>(values[2 + i]));
    }
    return pixels;
}

std::string text_property(const std::string &display, const std::string &window, const std::string &name,
                          std::string &type)
{
    // Cleared first, so that every early return leaves no type name from a previous call.
    type.clear();
    const display_ptr connection = open_display(display);
    if (!connection)
        return "";
    // Accepts whatever type the property has, to report it; 4096 units are at most 16384 bytes of
    // text.
    const window_property p = read_property(connection.get(), window, name, AnyPropertyType, 4096);
    if (!p.data || p.type == None || p.format != 8)
        return "";
    char *type_name = XGetAtomName(connection.get(), p.type);
    type = type_name;
    XFree(type_name);
    // Built with the count, so zero bytes inside the property are kept.
    return {reinterpret_cast<const char *>(p.data.get()), p.count};
}

long cardinal_property(const std::string &display, const std::string &window, const std::string &name)
{
    const display_ptr connection = open_display(display);
    if (!connection)
        return -1;
    const window_property p = read_property(connection.get(), window, name, XA_CARDINAL, 1);
    // A property of another type comes back with no items, and is refused here before the value is
    // read.
    if (!p.data || p.type != XA_CARDINAL || p.format != 32 || p.count != 1)
        return -1;
    return *reinterpret_cast<const long *>(p.data.get());
}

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
    // Zero when the window has no readable WM_PROTOCOLS; the request is then not sent.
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
        // With an empty event mask the event goes to the client that created the window, whatever
        // events it selected. A nonzero result means the event was sent, not that the program
        // acted on it.
        takes_it = XSendEvent(d, w, False, NoEventMask, &e) != 0;
        // Xlib buffers requests; this returns once the server has processed the event.
        XSync(d, False);
    }
    return takes_it;
}
