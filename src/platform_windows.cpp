#include "platform.h"

#include <allegro.h>
#include <winalleg.h>

void prepare_window() {}

void finish_window()
{
    // The library's window class takes a resource named "allegro_icon"; the
    // program's icon is its group "A" (packaging/windows/balltoy.rc), the one file managers show.
    HICON icon = LoadIcon(GetModuleHandle(nullptr), "A");
    HWND window = win_get_window();
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

std::filesystem::path program_path()
{
    // The wide name: the library's get_executable_name goes through the ANSI
    // code page, which cannot name every folder a user may unpack into.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);  // cut short: try a longer buffer
    }
}

// A Windows program with a window gets no such signals: Esc and the close
// button end it.
void hold_end_signals() {}

void end_on_signals(void (* /*end*/)()) {}

// A person names a picture by the file they put there.
std::string own_picture_name(const std::filesystem::path & /*path*/)
{
    return {};
}
