/* The web platform's mouse driver: the pointer over the canvas, the
 * buttons pressed on it and released anywhere, and the wheel. */
#include <emscripten/html5.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

static int min_x, min_y, max_x = 0x7FFF, max_y = 0x7FFF;
static int mickey_x, mickey_y;

static int clamp(int v, int lo, int hi)
{
   return v < lo ? lo : v > hi ? hi : v;
}

/* The page may show the canvas larger or smaller than its pixels. */
static void set_position(const EmscriptenMouseEvent *e)
{
   double css_w, css_h;

   if (!screen || emscripten_get_element_css_size(WEB_CANVAS, &css_w, &css_h) != EMSCRIPTEN_RESULT_SUCCESS
       || css_w <= 0 || css_h <= 0)
      return;
   _mouse_x = clamp((int)(e->targetX * SCREEN_W / css_w), min_x, max_x);
   _mouse_y = clamp((int)(e->targetY * SCREEN_H / css_h), min_y, max_y);
}

/* The DOM's button bits are the library's: 1 left, 2 right, 4 middle. */
static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent *e, void *data)
{
   (void)data;
   if (type != EMSCRIPTEN_EVENT_MOUSEUP)
      set_position(e);
   if (type != EMSCRIPTEN_EVENT_MOUSEMOVE)
      _mouse_b = e->buttons & 7;
   mickey_x += e->movementX;
   mickey_y += e->movementY;
   _handle_mouse_input();
   return FALSE;  /* a click still gives the page the focus, for the keys */
}

static EM_BOOL on_wheel(int type, const EmscriptenWheelEvent *e, void *data)
{
   (void)type;
   (void)data;
   if (e->deltaY != 0)
      _mouse_z += e->deltaY < 0 ? 1 : -1;
   if (e->deltaX != 0)
      _mouse_w += e->deltaX < 0 ? -1 : 1;
   _handle_mouse_input();
   return TRUE;  /* the page does not scroll under the canvas */
}

static void set_callbacks(int on)
{
   emscripten_set_mousemove_callback(WEB_CANVAS, NULL, FALSE, on ? on_mouse : NULL);
   emscripten_set_mousedown_callback(WEB_CANVAS, NULL, FALSE, on ? on_mouse : NULL);
   emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, FALSE, on ? on_mouse : NULL);
   emscripten_set_wheel_callback(WEB_CANVAS, NULL, FALSE, on ? on_wheel : NULL);
}

static int web_mouse_init(void)
{
   /* The right button is the program's, not the browser's menu. */
   EM_ASM({
      document.querySelector(UTF8ToString($0)).oncontextmenu = (e) => e.preventDefault();
   }, WEB_CANVAS);
   set_callbacks(TRUE);
   return 3;
}

static void web_mouse_exit(void)
{
   set_callbacks(FALSE);
}

/* A page cannot move the browser's pointer: only the library's idea of it. */
static void web_mouse_position(int x, int y)
{
   _mouse_x = clamp(x, min_x, max_x);
   _mouse_y = clamp(y, min_y, max_y);
   mickey_x = mickey_y = 0;
}

static void web_mouse_set_range(int x1, int y1, int x2, int y2)
{
   min_x = x1;
   min_y = y1;
   max_x = x2;
   max_y = y2;
   web_mouse_position(_mouse_x, _mouse_y);
}

static void web_mouse_get_mickeys(int *mx, int *my)
{
   *mx = mickey_x;
   *my = mickey_y;
   mickey_x = mickey_y = 0;
}

MOUSE_DRIVER mouse_web =
{
   MOUSE_WEB,
   empty_string,
   empty_string,
   "Web mouse",
   web_mouse_init,
   web_mouse_exit,
   NULL,                    /* poll: events come as they happen */
   NULL,                    /* timer_poll */
   web_mouse_position,
   web_mouse_set_range,
   NULL,                    /* set_speed */
   web_mouse_get_mickeys,
   NULL,                    /* analyse_data */
   NULL,                    /* enable_hardware_cursor */
   NULL                     /* select_system_cursor */
};
