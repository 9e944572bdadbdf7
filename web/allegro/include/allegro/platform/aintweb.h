/* What the web platform's drivers share inside the library. */
#ifndef AINTWEB_H
#define AINTWEB_H

/* The element the screen is shown on, and the mouse read from: the page's
 * side of it is in alweb.h. */
#define WEB_CANVAS "#canvas"

/* Hands control to the browser for `ms` milliseconds (0: until its next
 * turn), then runs the timers that fell due meanwhile. */
AL_FUNC(void, _web_sleep, (unsigned int ms));

/* Runs the timers that fell due since the last call. */
AL_FUNC(void, _web_run_timers, (void));

/* Tells the page that a frame is on the canvas, with the pointer as the
 * program saw it while composing that frame (alweb.h). */
AL_FUNC(void, _web_frame_shown, (void));

#endif
