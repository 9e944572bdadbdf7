/* The web platform's timer driver, with no thread: the library's own timer
 * queue is advanced by the time that has passed whenever the program lets
 * the browser run (a blit to the screen, rest, yield_timeslice). */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

/* A tab in the background gets no time for minutes: its timers catch up
 * by at most this much at once. */
#define MAX_CATCH_UP_MS 1000.0

static double timers_run_at;  /* ms, emscripten_get_now()'s clock */

void _web_run_timers(void)
{
   double now, ms;
   long ticks;

   if (!_timer_installed)
      return;
   now = emscripten_get_now();
   ms = now - timers_run_at;
   if (ms > MAX_CATCH_UP_MS) {
      timers_run_at = now - MAX_CATCH_UP_MS;
      ms = MAX_CATCH_UP_MS;
   }
   ticks = (long)(ms * TIMERS_PER_SECOND / 1000.0);
   if (ticks <= 0)
      return;
   /* What is left of a tick is kept for the next run. */
   timers_run_at += ticks * 1000.0 / TIMERS_PER_SECOND;
   _handle_timer_tick((int)ticks);
}

void _web_sleep(unsigned int ms)
{
   emscripten_sleep(ms);
   _web_run_timers();
}

static int web_timer_init(void)
{
   timers_run_at = emscripten_get_now();
   return 0;
}

static void web_timer_exit(void)
{
}

static void web_rest(unsigned int time, AL_METHOD(void, callback, (void)))
{
   double end = emscripten_get_now() + time;
   double left;

   while ((left = end - emscripten_get_now()) > 0) {
      if (callback) {
         callback();
         _web_sleep(0);
      }
      else {
         _web_sleep((unsigned int)left);
      }
   }
}

TIMER_DRIVER timer_web =
{
   TIMER_WEB,
   empty_string,
   empty_string,
   "Web timer",
   web_timer_init,
   web_timer_exit,
   NULL, NULL,              /* install_int, remove_int: the library's queue */
   NULL, NULL,              /* install_param_int, remove_param_int */
   NULL, NULL,              /* can_simulate_retrace, simulate_retrace */
   web_rest
};
