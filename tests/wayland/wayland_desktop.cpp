#include "wayland_desktop.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

using steady = std::chrono::steady_clock;

// A compositor, a server, an answer or the pointer is waited for this long
// at most: a loaded machine, or the sanitizers' build, is slow.
constexpr double wait_seconds = 60;

// The output both compositors are given: room for the window and its frame.
const char *screen_size = "1280x800";

// Waits until `done` holds, or the time is over, or `server` has ended.
template <class Condition>
bool wait_until(Condition done, process *server = nullptr)
{
    const auto deadline = steady::now() + std::chrono::duration<double>(wait_seconds);
    while (!done()) {
        if (steady::now() > deadline || (server && !server->running()))
            return false;
        sleep_for(0.05);
    }
    return true;
}

// The number after `label` in a tool's output, as xwininfo prints its lines.
int number_after(const std::string &text, const std::string &label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        throw std::runtime_error("no \"" + label + "\" in:\n" + text);
    return std::stoi(text.substr(at + label.size()));
}

// The folder's file whose name starts so, and whose extension is not
// `not_end` if one is given; "" if there is none.
std::string file_named(const std::string &folder, const std::string &start, const std::string &not_end = "")
{
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(start, 0) == 0 && (not_end.empty() || e.path().extension() != not_end))
            return e.path().string();
    }
    return "";
}

// RFB's numbers, most significant byte first.
std::string big_endian(unsigned value, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; i--)
        s += static_cast<char>(value >> (8 * i) & 0xff);
    return s;
}

unsigned from_big_endian(const std::string &bytes)
{
    unsigned value = 0;
    for (const char c : bytes)
        value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

const char *stroke_name(stroke s)
{
    return s == stroke::down ? "down" : s == stroke::up ? "up" : "tap";
}

}  // namespace

desktop_user::desktop_user()
{
    if (geteuid() != 0)
        return;
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        throw std::runtime_error("the tests run as root and this machine has no user \"nobody\" to run desktops as");
    other_ = true;
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
}

std::vector<std::string> desktop_user::command(const std::vector<std::string> &argv) const
{
    std::vector<std::string> words;
    if (other_)
        words = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--clear-groups"};
    words.insert(words.end(), argv.begin(), argv.end());
    return words;
}

void desktop_user::give(const std::string &path) const
{
    if (other_ && chown(path.c_str(), uid_, gid_) != 0)
        throw std::runtime_error("cannot give " + path + " to the desktop's user: " + std::strerror(errno));
}

unix_stream::unix_stream(const std::string &path, process &server, const std::string &server_name)
    : name_(server_name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("the socket's path is too long: " + path);
    path.copy(address.sun_path, path.size());
    const bool connected = wait_until([&] {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        close(fd_);
        fd_ = -1;
        return false;
    }, &server);
    if (!connected)
        throw std::runtime_error(name_ + " did not listen on " + path);
}

unix_stream::~unix_stream()
{
    if (fd_ >= 0)
        close(fd_);
}

void unix_stream::send(const std::string &bytes) const
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("cannot write to " + name_ + ": " + std::strerror(errno));
        sent += static_cast<size_t>(n);
    }
}

std::string unix_stream::receive(size_t n) const
{
    std::string bytes;
    while (bytes.size() < n) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(wait_seconds * 1000)) != 1)
            throw std::runtime_error(name_ + " did not answer");
        char c[256];
        const ssize_t got = read(fd_, c, std::min(sizeof c, n - bytes.size()));
        if (got <= 0)
            throw std::runtime_error(name_ + " closed the connection");
        bytes.append(c, static_cast<size_t>(got));
    }
    return bytes;
}

std::string unix_stream::receive_line() const
{
    std::string line;
    for (std::string c = receive(1); c != "\n"; c = receive(1))
        line += c;
    return line;
}

wayland_desktop::wayland_desktop()
{
    user_.give(runtime_.path());
    // X's socket folder, as a machine's start makes it for every user:
    // mutter refuses one it cannot write in, and a compositor of the
    // desktop's user making it would make it that user's alone.
    const mode_t umask_was = umask(0);
    mkdir("/tmp/.X11-unix", 01777);
    umask(umask_was);
}

std::vector<std::string> wayland_desktop::user_environment() const
{
    return {"HOME=" + runtime_.path(), "XDG_RUNTIME_DIR=" + runtime_.path()};
}

std::vector<std::string> wayland_desktop::environment() const
{
    std::vector<std::string> env = user_environment();
    env.push_back(x_display::env());
    if (!xauthority_.empty())
        env.push_back("XAUTHORITY=" + xauthority_);
    return env;
}

toy_place wayland_desktop::place() const
{
    toy_place place;
    place.launcher = user_.command();
    place.prepare = [](const std::string &folder, const std::string &) {
        fs::permissions(fs::path(folder).parent_path(), fs::perms::group_read | fs::perms::group_exec |
                                                            fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    };
    return place;
}

command_result wayland_desktop::x(const std::vector<std::string> &argv) const
{
    return run(user_.command(argv), environment());
}

window_place place_on_screen(const x_display &x, const std::string &window)
{
    const std::string info = x.x({"xwininfo", "-id", window}).output;
    return {number_after(info, "Absolute upper-left X:"), number_after(info, "Absolute upper-left Y:"),
            number_after(info, "Width:")};
}

void wayland_desktop::move_pointer(const std::string &window, int px, int py) const
{
    const window_place corner = place_on_screen(*this, window);
    const int sx = corner.x + px, sy = corner.y + py;
    pointer_to(sx, sy);
    const std::string want = "x:" + std::to_string(sx) + " y:" + std::to_string(sy) + " ";
    std::string seen;
    if (!wait_until([&] { return (seen = x({"xdotool", "getmouselocation"}).output).rfind(want, 0) == 0; }))
        throw std::runtime_error("the pointer, sent to (" + std::to_string(sx) + ", " + std::to_string(sy) +
                                 ") of the screen, is at " + seen);
}

std::string wayland_desktop::log() const
{
    return read_file(compositor_log_);
}

std::unique_ptr<process> wayland_desktop::start(const std::vector<std::string> &argv,
                                                const std::vector<std::string> &env,
                                                const std::string &log_name) const
{
    std::vector<std::string> all = user_environment();
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<process>(user_.command(argv), all, runtime_.path(), runtime_.file(log_name));
}

sway_desktop::sway_desktop()
{
    write_file(runtime_file("config"), std::string("xwayland enable\noutput HEADLESS-1 resolution ") + screen_size +
                                           " position 0 0\n");
    compositor_log_ = runtime_file("sway.log");
    sway_ = start({"sway", "--config", runtime_file("config")},
                  {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}, "sway.log");
    const bool started = wait_until([&] {
        ipc_socket_ = file_named(runtime_file(""), "sway-ipc.");
        return !ipc_socket_.empty() && swaymsg({"-t", "get_version"}).status == 0;
    }, sway_.get());
    if (!started)
        throw std::runtime_error("sway did not start; it logged:\n" + log());

    // sway names its Wayland socket and X display itself, each the first free one.
    const std::string wayland_display = fs::path(file_named(runtime_file(""), "wayland-", ".lock")).filename();
    const std::string display_file = runtime_file("display");
    swaymsg({"exec", "printenv DISPLAY > '" + display_file + "'"});
    if (!wait_until([&] { return read_file(display_file).find('\n') != std::string::npos; }, sway_.get()))
        throw std::runtime_error("sway gave no X display to the programs it starts; it logged:\n" + log());
    display_ = read_file(display_file);
    display_.pop_back();

    wayvnc_ = start({"wayvnc", "--unix-socket", runtime_file("vnc")}, {"WAYLAND_DISPLAY=" + wayland_display},
                    "wayvnc.log");
    vnc_ = std::make_unique<unix_stream>(runtime_file("vnc"), *wayvnc_, "wayvnc");
    // RFB 3.8 with no security: the server's version, its security types,
    // our choice (1, none) and its result, then a shared session and the
    // server's description of its screen, its name last.
    if (vnc_->receive(12).rfind("RFB 003.", 0) != 0)
        throw std::runtime_error("wayvnc does not speak RFB");
    vnc_->send("RFB 003.008\n");
    const std::string types = vnc_->receive(from_big_endian(vnc_->receive(1)));
    if (types.find('\1') == std::string::npos)
        throw std::runtime_error("wayvnc asks for security the tests do not give");
    vnc_->send("\1");
    if (vnc_->receive(4) != std::string(4, '\0'))
        throw std::runtime_error("wayvnc refused the connection");
    vnc_->send("\1");
    vnc_->receive(from_big_endian(vnc_->receive(24).substr(20)));
}

command_result sway_desktop::swaymsg(const std::vector<std::string> &args) const
{
    std::vector<std::string> argv{"swaymsg", "--socket", ipc_socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

std::string sway_desktop::pointer_event(bool left_down) const
{
    return std::string{5, static_cast<char>(left_down)} + big_endian(static_cast<unsigned>(pointer_x_), 2) +
           big_endian(static_cast<unsigned>(pointer_y_), 2);
}

void sway_desktop::pointer_to(int x, int y) const
{
    pointer_x_ = x;
    pointer_y_ = y;
    vnc_->send(pointer_event(left_down_));
}

void sway_desktop::button(stroke s) const
{
    left_down_ = s == stroke::down;
    vnc_->send(s == stroke::tap ? pointer_event(true) + pointer_event(false) : pointer_event(left_down_));
}

void sway_desktop::key(const std::string &, const char *name, stroke s) const
{
    const unsigned keysym = XStringToKeysym(name);
    auto event = [&](bool down) { return std::string{4, static_cast<char>(down), 0, 0} + big_endian(keysym, 4); };
    vnc_->send(s == stroke::tap ? event(true) + event(false) : event(s == stroke::down));
}

mutter_desktop::mutter_desktop()
{
    const std::string bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime_file("bus");
    bus_ = start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + runtime_file("bus")}, {},
                 "dbus.log");
    if (!wait_until([&] { return fs::exists(runtime_file("bus")); }, bus_.get()))
        throw std::runtime_error("the session bus did not start: " + read_file(runtime_file("dbus.log")));
    // GSettings' defaults, as a new user has them, and no dconf to write to.
    compositor_log_ = runtime_file("mutter.log");
    mutter_ = start({"mutter", "--headless", "--wayland", std::string("--virtual-monitor=") + screen_size},
                    {bus, "GSETTINGS_BACKEND=memory"}, "mutter.log");
    // Mutter names its X display, the first free one, in its log.
    const std::regex named("Using public X11 display (:[0-9]+)");
    std::smatch m;
    const bool started = wait_until([&] {
        const std::string text = log();
        if (!std::regex_search(text, m, named))
            return false;
        display_ = m[1];
        xauthority_ = file_named(runtime_file(""), ".mutter-Xwaylandauth.");
        return !xauthority_.empty();
    }, mutter_.get());
    if (!started)
        throw std::runtime_error("mutter gave no X display and its cookie; it logged:\n" + log());

    // The helper is copied where its user can read it, whoever owns the tests' folders.
    write_file(runtime_file("remote_desktop.py"), read_file(BALLTOY_REMOTE_DESKTOP_HELPER));
    std::vector<std::string> env = environment();
    env.push_back(bus);
    // Debian's python3, for which python3-gi is built.
    helper_ = start({"/usr/bin/python3", runtime_file("remote_desktop.py"), runtime_file("input")}, env,
                    "remote_desktop.log");
    helper_stream_ = std::make_unique<unix_stream>(runtime_file("input"), *helper_, "the remote desktop helper");
}

mutter_desktop::~mutter_desktop()
{
    // Mutter alone first, as a session's end stops it: it then stops its
    // Xwayland and removes the display's lock files and sockets, which it
    // leaves behind when its process group is stopped at once.
    helper_stream_.reset();
    if (mutter_->running()) {
        kill(mutter_->pid(), SIGTERM);
        mutter_->wait_for_exit(wait_seconds);
    }
}

std::string mutter_desktop::ask(const std::string &command) const
{
    helper_stream_->send(command + "\n");
    const std::string answer = helper_stream_->receive_line();
    if (answer.rfind("ok", 0) != 0)
        throw std::runtime_error("mutter's remote desktop, asked \"" + command + "\", answered \"" + answer +
                                 "\"; mutter logged:\n" + log());
    return answer.size() > 3 ? answer.substr(3) : "";
}

void mutter_desktop::pointer_to(int x, int y) const
{
    ask("pointer " + std::to_string(x) + " " + std::to_string(y));
}

void mutter_desktop::button(stroke s) const
{
    ask(std::string("button ") + stroke_name(s));
}

void mutter_desktop::key(const std::string &, const char *name, stroke s) const
{
    if (!keyboard_made_)
        make_keyboard();
    ask("key " + std::to_string(XStringToKeysym(name)) + " " + stroke_name(s));
}

// Mutter makes a session's virtual keyboard on its first key, and only then
// does Xwayland get a keyboard, with that key among the keys already held
// as it enters the focused window (wl_keyboard.enter): X counts it held but
// tells no window of a press, and the window sees only its release. So the
// first key is a Shift, which the toy ignores, pressed until X has it held.
void mutter_desktop::make_keyboard() const
{
    const std::string shift = std::to_string(XStringToKeysym("Shift_L"));
    for (const stroke s : {stroke::down, stroke::up}) {
        ask("key " + shift + " " + stroke_name(s));
        const std::string want = s == stroke::down ? "1" : "0";
        if (!wait_until([&] { return ask("held " + shift) == want; }))
            throw std::runtime_error(std::string("mutter's keyboard: X does not show Shift ") +
                                     (s == stroke::down ? "held" : "let go") + "; mutter logged:\n" + log());
    }
    keyboard_made_ = true;
}
