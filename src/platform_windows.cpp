#include "platform.h"

#include <allegro.h>
#include <winalleg.h>

void prepare_window() {}

void finish_window()
{
    // The library's window class takes a resource named "allegro_icon"; the
    // program's icon is its group "A" (data/balltoy.rc), the one file managers show.
    HICON icon = LoadIcon(GetModuleHandle(nullptr), "A");
    HWND window = win_get_window();
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}
