// Wayland desktops started headless for the tests, the toy on each through
// its Xwayland, and input given through the compositor's own virtual pointer
// and keyboard, as a person's reaches it there: sway (wlroots, as labwc and
// wayfire on Raspberry Pi OS) through wayvnc, GNOME's mutter through its
// remote desktop interface. Everything is stopped by its process id when the
// desktop goes, pass or fail.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "toy_window.h"

// Whom a desktop runs as: the tests' own user, or nobody when the tests run
// as root (sway refuses root, and its Xwayland takes no other user's clients).
class desktop_user {
public:
    desktop_user();
    // The words that run a command as that user; none if it is the tests' own.
    std::vector<std::string> command(const std::vector<std::string> &argv = {}) const;
    // Makes the file or folder that user's.
    void give(const std::string &path) const;

private:
    bool other_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Where a window is on the screen (its corner) and its size, as xwininfo gives them.
struct window_place {
    int x, y, width;
};
window_place place_on_screen(const x_display &x, const std::string &window);

// A stream socket to a server of the desktop's, connected once it listens.
class unix_stream {
public:
    unix_stream(const std::string &path, process &server, const std::string &server_name);
    ~unix_stream();
    unix_stream(const unix_stream &) = delete;
    unix_stream &operator=(const unix_stream &) = delete;

    void send(const std::string &bytes) const;
    // Exactly n bytes, or up to a newline (not kept); throws if they do not come.
    std::string receive(size_t n) const;
    std::string receive_line() const;

private:
    int fd_ = -1;
    std::string name_;
};

// A compositor's session: its user's runtime folder (XDG_RUNTIME_DIR, also
// its HOME), the compositor, and the Xwayland display it gives X programs.
class wayland_desktop : public x_display {
public:
    // The environment the desktop gives the programs it starts.
    std::vector<std::string> environment() const;
    // The toy started as the desktop's user, who can read its folder.
    toy_place place() const;
    // X's tools as the desktop's user, with its environment.
    command_result x(const std::vector<std::string> &argv) const override;
    // Through the compositor, at the window's place on the screen; returns
    // once Xwayland has the pointer there.
    void move_pointer(const std::string &window, int px, int py) const override;
    // What the compositor logged, for a failure's message.
    std::string log() const;

protected:
    // The runtime folder, made the user's.
    wayland_desktop();
    // The pointer to a point of the screen (the compositor's layout).
    virtual void pointer_to(int x, int y) const = 0;
    // A program of the session, as its user, its output in `log_name`.
    std::unique_ptr<process> start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                                   const std::string &log_name) const;
    std::string runtime_file(const std::string &name) const { return runtime_.file(name); }

    desktop_user user_;
    std::string xauthority_;  // "" when the Xwayland asks for no cookie
    std::string compositor_log_;

private:
    // HOME and XDG_RUNTIME_DIR, the session's folder.
    std::vector<std::string> user_environment() const;

    scratch_dir runtime_;  // removed once the derived classes' processes have stopped
};

// sway 1.7 with its headless backend and one 1280 x 800 output, its
// Xwayland started by the first X program (sway's default), and wayvnc's
// virtual pointer and keyboard driven by the tests' own RFB client.
class sway_desktop : public wayland_desktop {
public:
    sway_desktop();
    // swaymsg with one command or message of its own.
    command_result swaymsg(const std::vector<std::string> &args) const;
    void button(stroke s) const override;
    void key(const std::string &window, const char *name, stroke s) const override;

private:
    void pointer_to(int x, int y) const override;
    // RFB's PointerEvent at the pointer's place, with the left button's state.
    std::string pointer_event(bool left_down) const;

    std::unique_ptr<process> sway_;
    std::string ipc_socket_;
    std::unique_ptr<process> wayvnc_;
    std::unique_ptr<unix_stream> vnc_;  // closed first
    mutable int pointer_x_ = 0, pointer_y_ = 0;
    mutable bool left_down_ = false;
};

// GNOME's compositor, mutter 43, headless with a 1280 x 800 virtual monitor
// on a D-Bus session bus of its own; input through one session of its
// remote desktop interface (org.gnome.Mutter.RemoteDesktop), which a helper
// of the user's holds (tests/wayland/remote_desktop.py). Its Xwayland starts
// with it: mutter starts one on demand only inside a systemd user unit, as
// GNOME runs it, and mutter alone, made to believe it was in one, crashed
// as the first X window of any program mapped (docs/linux.md).
class mutter_desktop : public wayland_desktop {
public:
    mutter_desktop();
    ~mutter_desktop() override;
    void button(stroke s) const override;
    void key(const std::string &window, const char *name, stroke s) const override;

private:
    void pointer_to(int x, int y) const override;
    // One command to the helper; its answer after "ok".
    std::string ask(const std::string &command) const;
    // Presses a key the toy ignores until X shows it held, and lets it go.
    void make_keyboard() const;

    std::unique_ptr<process> bus_;
    std::unique_ptr<process> mutter_;
    std::unique_ptr<process> helper_;
    std::unique_ptr<unix_stream> helper_stream_;  // closed first
    mutable bool keyboard_made_ = false;
};
