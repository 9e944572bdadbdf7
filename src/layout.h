// What the window shows and where, and the files it is made from.
#pragma once

constexpr int window_w = 480;
constexpr int window_h = 480;

constexpr const char *sprite_file = "0605015.bmp";
constexpr const char *frame_file = "ramka.bmp";
constexpr const char *icon_file = "balltoy.ico";          // Windows icon group "A"
constexpr const char *icon_xpm_file = "balltoy_icon.xpm";  // compiled into the program for X11
constexpr const char *icon_png_file = "balltoy_icon.png";  // the desktop's icon theme

// The ball's centre lies this far right of and below the sprite's corner.
constexpr int sprite_half = 16;

constexpr int speed_text_x = 10;
constexpr int speed_text_y = 5;
constexpr int speed_text_r = 100, speed_text_g = 100, speed_text_b = 255;

// The loop's only pacing: how long a frame lasts depends on the machine.
constexpr int frame_delay_count = 1000000;
