#include "platform.h"

#include <allegro.h>
#include <pthread.h>
#include <xalleg.h>

#include <csignal>

// The library's X11 window icon, as XPM data.
extern "C" void *allegro_icon;

namespace {
#include "balltoy_icon.xpm"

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

void finish_window() {}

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
