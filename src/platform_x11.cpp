#include "platform.h"

#include <allegro.h>
#include <pthread.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/xpm.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

// The library's X11 window icon, as XPM data.
extern "C" void *allegro_icon;

namespace {
#include "balltoy_icon.xpm"

// The icon as _NET_WM_ICON holds it: its width, its height, then each pixel
// as ARGB, row by row (Xlib takes 32-bit items as longs); empty if the XPM
// data cannot be read.
std::vector<unsigned long> argb_icon(Display *display)
{
    XpmImage image;
    if (XpmCreateXpmImageFromData(const_cast<char **>(balltoy_icon_xpm), &image, nullptr) != XpmSuccess)
        return {};
    std::vector<unsigned long> colours;
    for (unsigned int i = 0; i < image.ncolors; i++) {
        const char *name = image.colorTable[i].c_color;
        XColor c;
        const bool opaque = name && strcasecmp(name, "None") != 0 &&
                            XParseColor(display, DefaultColormap(display, DefaultScreen(display)), name, &c);
        colours.push_back(opaque ? 0xff000000UL | (c.red >> 8) << 16 | (c.green >> 8) << 8 | c.blue >> 8 : 0);
    }
    std::vector<unsigned long> icon{image.width, image.height};
    for (unsigned int i = 0; i < image.width * image.height; i++)
        icon.push_back(colours.at(image.data[i]));
    XpmFreeXpmImage(&image);
    return icon;
}

void set_cardinals(Display *display, Window window, const char *property, const unsigned long *values, size_t count)
{
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(values), static_cast<int>(count));
}

// The window's name as the library gave it (WM_NAME, in Latin-1), again as
// UTF-8 for the desktops that read only _NET_WM_NAME.
void set_utf8_name(Display *display, Window window)
{
    XTextProperty name;
    if (!XGetWMName(display, window, &name))
        return;
    char **list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &name, &list, &count) >= Success && count > 0) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(list[0]), static_cast<int>(std::strlen(list[0])));
    }
    if (list)
        XFreeStringList(list);
    XFree(name.value);
}

// Whose window this is: a window manager offers to end a program that
// stops answering with these.
void set_owner(Display *display, Window window)
{
    utsname host{};
    if (uname(&host) != 0)
        return;
    char *names[] = {host.nodename};
    XTextProperty machine;
    if (!XStringListToTextProperty(names, 1, &machine))
        return;
    XSetWMClientMachine(display, window, &machine);
    XFree(machine.value);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    set_cardinals(display, window, "_NET_WM_PID", &pid, 1);
}

// The signals a session or a terminal sends to ask a program to end (a
// logout, Ctrl-C, a closed terminal). The library's own handlers for the
// first two exit inside the signal, which can hang or abort it.
constexpr int end_signals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t end_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : end_signals)
        sigaddset(&set, signal);
    return set;
}

// Set once, before any handler that calls it is installed.
void (*end_program)() = nullptr;

// A signal ignored when the program started (nohup, a shell's background
// job) stays ignored, as its starter asked.
sigset_t ignored_at_start;
bool start_noted = false;

void on_end_signal(int /*signal*/)
{
    end_program();
}

}  // namespace

void prepare_window()
{
    allegro_icon = const_cast<char **>(balltoy_icon_xpm);
    // The library's default class, "allegro", is every Allegro program's: a
    // dock would tie them all to this toy's desktop entry.
    xwin_set_window_name(BALLTOY_WM_NAME, BALLTOY_WM_CLASS);
}

void finish_window()
{
    XLOCK();
    Display *display = _xwin.display;
    const Window window = _xwin.wm_window;
    if (display && window != None) {
        set_utf8_name(display, window);
        const std::vector<unsigned long> icon = argb_icon(display);
        if (!icon.empty())
            set_cardinals(display, window, "_NET_WM_ICON", icon.data(), icon.size());
        set_owner(display, window);
        XFlush(display);
    }
    XUNLOCK();
}

std::filesystem::path program_path()
{
    char name[1024];
    get_executable_name(name, sizeof name);
    // The library takes each byte of the system's name for a character and
    // re-encodes it: back to the system's bytes, so that a folder named in
    // any language is found.
    char bytes[1024];
    do_uconvert(name, U_CURRENT, bytes, U_ASCII, sizeof bytes);
    return bytes;
}

void hold_end_signals()
{
    if (!start_noted) {
        sigemptyset(&ignored_at_start);
        for (int signal : end_signals) {
            struct sigaction was {};
            if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
                sigaddset(&ignored_at_start, signal);
        }
        start_noted = true;
    }
    const sigset_t set = end_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void end_on_signals(void (*end)())
{
    end_program = end;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the X connection's reads and writes go on
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const sigset_t set = end_signal_set();
    for (int signal : end_signals)
        sigaction(signal, sigismember(&ignored_at_start, signal) ? &ignore : &action, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// A person names a picture by the file they put there.
std::string own_picture_name(const std::filesystem::path & /*path*/)
{
    return {};
}
