/* The web platform's mouse driver: the pointer over the canvas, the
 * buttons pressed on it and released anywhere, a finger on it, and the
 * wheel.
 *
 * The page may show the canvas at any size: a position is mapped to the
 * toy pixel under it from the event's fractional coordinates, so that the
 * middle of a shown pixel is that pixel at every scale (the integer
 * coordinates of html5.h's mouse events cannot reach every pixel of a
 * canvas shown smaller than its size).
 *
 * A finger moves the pointer while it touches the canvas, and lifting it
 * is a left click: the press when it lifts, the release after the next
 * frame, so that a pass of a program that reads the button once a frame
 * sees it even for a tap, whose whole touch the browser may deliver at one
 * instant. Pressing on touchstart instead would release the ball before the
 * finger had aimed it. The events it listens to: alweb.h.
 *
 * The page may take the pointer over, to throw as someone else threw: the
 * person's pointer is then left alone until the program ends. With each
 * frame shown the page is told where the pointer was, and whether the
 * left button was held or pressed since the frame before, as the program
 * saw them while composing it: nothing reaches the program during a pass. */
#include <emscripten.h>
#include <emscripten/html5.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

/* What the page's listeners report to pointer_event. */
enum {
   POINTER_MOVE,     /* a mouse or the finger moved */
   POINTER_BUTTONS,  /* a mouse button went down or up: the buttons now held */
   FINGER_LIFT,      /* the finger lifted: a left press */
   FINGER_CLICKED    /* a frame later: the press ends */
};

static int min_x, min_y, max_x = 0x7FFF, max_y = 0x7FFF;
static int mickey_x, mickey_y;
static int left_pressed;  /* since the last frame shown */

static int clamp(int v, int lo, int hi)
{
   return v < lo ? lo : v > hi ? hi : v;
}

static void pointer_event(int kind, int x, int y, int buttons, int dx, int dy)
{
   if (kind != FINGER_CLICKED && !(kind == POINTER_BUTTONS && !buttons)) {
      _mouse_x = clamp(x, min_x, max_x);
      _mouse_y = clamp(y, min_y, max_y);
   }
   if ((kind == POINTER_BUTTONS && (buttons & 1) && !(_mouse_b & 1)) || kind == FINGER_LIFT)
      left_pressed = TRUE;
   /* The DOM's button bits are the library's: 1 left, 2 right, 4 middle. */
   if (kind == POINTER_BUTTONS)
      _mouse_b = buttons & 7;
   else if (kind == FINGER_LIFT)
      _mouse_b |= 1;
   else if (kind == FINGER_CLICKED)
      _mouse_b &= ~1;
   mickey_x += dx;
   mickey_y += dy;
   _handle_mouse_input();
}

typedef void (*pointer_report)(int kind, int x, int y, int buttons, int dx, int dy);

/* Pointer events on the canvas (the buttons' release anywhere on the
 * page), handed to `report` as the kinds above, and the page's
 * Module.holdPointer; `on` false takes them away again. */
EM_JS(void, web_pointer_listen, (const char *canvas, int on, pointer_report report), {
   const c = document.querySelector(UTF8ToString(canvas));
   /* (emscripten's JavaScript optimiser takes no destructuring here) */
   if (c.balltoyPointer) {
      c.balltoyPointer.forEach(function (l) { l.target.removeEventListener(l.type, l.listener); });
      c.balltoyPointer = null;
   }
   delete Module['holdPointer'];
   if (!on)
      return;
   const call = wasmTable.get(report);
   const MOVE = 0, BUTTONS = 1, LIFT = 2, CLICKED = 3;  /* pointer_event's kinds */
   let held = false;
   Module['holdPointer'] = function (x, y, left) {
      held = true;
      call(MOVE, x, y, 0, 0, 0);
      call(BUTTONS, x, y, left ? 1 : 0, 0, 0);
   };
   const send = function (kind, e) {
      if (held)
         return;
      const r = c.getBoundingClientRect();
      call(kind, Math.floor((e.clientX - r.left) * c.width / r.width),
           Math.floor((e.clientY - r.top) * c.height / r.height), e.buttons, e.movementX | 0, e.movementY | 0);
   };
   const finger = function (e) { return e.pointerType !== 'mouse' && e.isPrimary; };
   c.balltoyPointer = [
      {target: c, type: 'pointermove', listener: function (e) { send(MOVE, e); }},
      {target: c, type: 'pointerdown', listener: function (e) { send(finger(e) ? MOVE : BUTTONS, e); }},
      {target: window, type: 'pointerup', listener: function (e) {
         if (!finger(e))
            send(BUTTONS, e);
         else if (e.target === c) {
            send(LIFT, e);
            requestAnimationFrame(function () { send(CLICKED, e); });
         }
      }},
      /* A finger's long-press menu and the right button's are not the toy's. */
      {target: c, type: 'contextmenu', listener: function (e) { e.preventDefault(); }}
   ];
   c.balltoyPointer.forEach(function (l) { l.target.addEventListener(l.type, l.listener); });
});

EM_JS(void, web_report_frame, (int x, int y, int left), {
   if (Module['onFrameShown'])
      Module['onFrameShown']({x: x, y: y, left: left !== 0});
});

void _web_frame_shown(void)
{
   web_report_frame(mouse_x, mouse_y, (mouse_b & 1) || left_pressed);
   left_pressed = FALSE;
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
   web_pointer_listen(WEB_CANVAS, on, pointer_event);
   emscripten_set_wheel_callback(WEB_CANVAS, NULL, FALSE, on ? on_wheel : NULL);
}

static int web_mouse_init(void)
{
   left_pressed = FALSE;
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
