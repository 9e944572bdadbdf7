/* The web platform's system driver (its drivers' lists: webdrivers.c).
 *
 * A program runs on the page's own thread, so nothing here waits: a message
 * is handed to the page, and giving up the processor means letting the
 * browser run (_web_sleep, with emscripten's asyncify). A loop that neither
 * blits to the screen nor rests never lets it run, and the page hangs. */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

/* A message must reach the person at the page, who does not look at the
 * browser's console (Module.allegroMessage: alweb.h). */
EM_JS(void, web_show_message, (const char *text), {
   const message = UTF8ToString(text);
   console.error(message);
   if (Module['allegroMessage'])
      Module['allegroMessage'](message);
   else
      alert(message);
});

static int web_sys_init(void)
{
   return 0;
}

static void web_sys_exit(void)
{
}

/* The canvas shows 32-bit pixels as they are; other depths are converted. */
static int web_desktop_color_depth(void)
{
   return 32;
}

static void web_yield_timeslice(void)
{
   _web_sleep(0);
}

SYSTEM_DRIVER system_web =
{
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web",
   web_sys_init,
   web_sys_exit,
   NULL,                    /* get_executable_name: a page's program has no file */
   NULL,                    /* find_resource */
   NULL,                    /* set_window_title */
   NULL,                    /* set_close_button_callback: a page has no close button */
   web_show_message,
   NULL,                    /* assert */
   NULL,                    /* save_console_state */
   NULL,                    /* restore_console_state */
   NULL,                    /* create_bitmap */
   NULL,                    /* created_bitmap */
   NULL,                    /* create_sub_bitmap */
   NULL,                    /* created_sub_bitmap */
   NULL,                    /* destroy_bitmap */
   NULL,                    /* read_hardware_palette */
   NULL,                    /* set_palette_range */
   NULL,                    /* get_vtable */
   NULL,                    /* set_display_switch_mode */
   NULL,                    /* display_switch_lock */
   web_desktop_color_depth,
   NULL,                    /* get_desktop_resolution */
   NULL,                    /* get_gfx_safe_mode */
   web_yield_timeslice,
   NULL,                    /* create_mutex: one thread */
   NULL,                    /* destroy_mutex */
   NULL,                    /* lock_mutex */
   NULL,                    /* unlock_mutex */
   NULL,                    /* gfx_drivers: the lists in webdrivers.c */
   NULL,                    /* digi_drivers */
   NULL,                    /* midi_drivers */
   NULL,                    /* keyboard_drivers */
   NULL,                    /* mouse_drivers */
   NULL,                    /* joystick_drivers */
   NULL                     /* timer_drivers */
};
