/* The web platform's graphics driver: the screen is a bitmap over a buffer
 * of the driver's own, shown on the page's canvas.
 *
 * Every blit to the screen copies the whole frame to the canvas and then
 * waits for the browser's next animation frame. So a program's own loop,
 * which never returns to the browser, runs as it is, each pass one frame
 * on the display; and the page stays alive between the passes. What the
 * page gives it: alweb.h. */
#include <emscripten.h>
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

EM_JS(void, web_canvas_open, (const char *canvas, int w, int h), {
   const c = document.querySelector(UTF8ToString(canvas));
   c.width = w;
   c.height = h;
   c.style.cursor = "none";
});

/* As a closed window shows nothing. */
EM_JS(void, web_canvas_close, (const char *canvas), {
   const c = document.querySelector(UTF8ToString(canvas));
   c.getContext("2d").clearRect(0, 0, c.width, c.height);
   c.style.cursor = "";
});

EM_JS(void, web_canvas_put, (const char *canvas, const uint32_t *rgba, int w, int h), {
   const c = document.querySelector(UTF8ToString(canvas));
   const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
   c.getContext("2d").putImageData(new ImageData(pixels, w, h), 0, 0);
});

EM_JS(void, web_canvas_cursor, (const char *canvas, int shown), {
   document.querySelector(UTF8ToString(canvas)).style.cursor = shown ? "" : "none";
});

EM_ASYNC_JS(void, web_next_animation_frame, (void), {
   await new Promise(requestAnimationFrame);
});

static unsigned char *frame;  /* the screen's pixels */
static uint32_t *rgba;        /* the canvas's: red, green, blue, alpha bytes */
static int frame_w, frame_h, frame_depth;

/* The screen's pixels as the canvas takes them. At 32 bits the layout set
 * in web_gfx_init is the canvas's byte order, and only alpha is added. */
static void copy_to_rgba(void)
{
   int n = frame_w * frame_h;
   int i, c;

   if (frame_depth == 32) {
      const uint32_t *p = (const uint32_t *)frame;
      for (i = 0; i < n; i++)
         rgba[i] = p[i] | 0xFF000000u;
      return;
   }
   for (i = 0; i < n; i++) {
      switch (frame_depth) {
         case 8:  c = frame[i]; break;
         case 24: c = READ3BYTES(frame + 3 * i); break;
         default: c = ((uint16_t *)frame)[i]; break;
      }
      rgba[i] = getr_depth(frame_depth, c) | (getg_depth(frame_depth, c) << 8)
                | (getb_depth(frame_depth, c) << 16) | 0xFF000000u;
   }
}

static void show_frame(void)
{
   copy_to_rgba();
   web_canvas_put(WEB_CANVAS, rgba, frame_w, frame_h);
   _web_frame_shown();
   web_next_animation_frame();
   _web_run_timers();
}

/* The screen's blits: the library's own, then the frame is shown. */
static GFX_VTABLE memory_vtable;

#define BLIT_THEN_SHOW(slot)                                                                      \
   static void web_##slot(BITMAP *s, BITMAP *d, int sx, int sy, int dx, int dy, int w, int h)      \
   {                                                                                             \
      memory_vtable.slot(s, d, sx, sy, dx, dy, w, h);                                            \
      show_frame();                                                                              \
   }

BLIT_THEN_SHOW(blit_from_memory)
BLIT_THEN_SHOW(blit_from_system)
BLIT_THEN_SHOW(blit_to_self)
BLIT_THEN_SHOW(blit_between_formats)
BLIT_THEN_SHOW(masked_blit)

static void web_gfx_exit(BITMAP *b)
{
   (void)b;
   web_canvas_close(WEB_CANVAS);
   _AL_FREE(frame);
   _AL_FREE(rgba);
   frame = NULL;
   rgba = NULL;
}

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   int bpp = BYTES_PER_PIXEL(color_depth);
   BITMAP *b;

   if ((v_w > w) || (v_h > h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("No virtual screens on a canvas"));
      return NULL;
   }
   if ((w <= 0) || (h <= 0)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported screen size"));
      return NULL;
   }

   frame = _AL_MALLOC_ATOMIC((size_t)w * h * bpp);
   rgba = _AL_MALLOC_ATOMIC((size_t)w * h * 4);
   if (!frame || !rgba) {
      web_gfx_exit(NULL);
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memset(frame, 0, (size_t)w * h * bpp);
   frame_w = w;
   frame_h = h;
   frame_depth = color_depth;

   b = _make_bitmap(w, h, (uintptr_t)frame, &gfx_web, color_depth, w * bpp);
   if (!b) {
      web_gfx_exit(NULL);
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memory_vtable = *b->vtable;
   b->vtable->blit_from_memory = web_blit_from_memory;
   b->vtable->blit_from_system = web_blit_from_system;
   b->vtable->blit_to_self = web_blit_to_self;
   b->vtable->blit_between_formats = web_blit_between_formats;
   b->vtable->masked_blit = web_masked_blit;

   /* The canvas's byte order, red first. */
   _rgb_r_shift_32 = _rgb_r_shift_24 = 0;
   _rgb_g_shift_32 = _rgb_g_shift_24 = 8;
   _rgb_b_shift_32 = _rgb_b_shift_24 = 16;
   _rgb_a_shift_32 = 24;

   gfx_web.w = w;
   gfx_web.h = h;
   gfx_web.vid_mem = w * h * bpp;
   web_canvas_open(WEB_CANVAS, w, h);
   return b;
}

/* The browser draws the pointer over the canvas, so the library need not:
 * it only shows or hides it. */
static int web_set_mouse_sprite(BITMAP *sprite, int xfocus, int yfocus)
{
   (void)sprite;
   (void)xfocus;
   (void)yfocus;
   return 0;
}

static int web_show_mouse(BITMAP *bmp, int x, int y)
{
   (void)bmp;
   (void)x;
   (void)y;
   web_canvas_cursor(WEB_CANVAS, TRUE);
   return 0;
}

static void web_hide_mouse(void)
{
   web_canvas_cursor(WEB_CANVAS, FALSE);
}

static void web_move_mouse(int x, int y)
{
   (void)x;
   (void)y;
}

GFX_DRIVER gfx_web =
{
   GFX_WEB,
   empty_string,
   empty_string,
   "Canvas",
   web_gfx_init,
   web_gfx_exit,
   NULL,                    /* scroll */
   NULL,                    /* vsync */
   NULL,                    /* set_palette: 8-bit pixels are converted at each blit */
   NULL,                    /* request_scroll */
   NULL,                    /* poll_scroll */
   NULL,                    /* enable_triple_buffer */
   NULL, NULL, NULL, NULL,  /* video bitmaps */
   NULL, NULL,              /* system bitmaps */
   web_set_mouse_sprite,
   web_show_mouse,
   web_hide_mouse,
   web_move_mouse,
   NULL,                    /* drawing_mode */
   NULL,                    /* save_video_state */
   NULL,                    /* restore_video_state */
   NULL,                    /* set_blender_mode */
   NULL,                    /* fetch_mode_list */
   0, 0,                    /* w, h: set by init */
   TRUE,                    /* linear */
   0, 0,                    /* bank_size, bank_gran */
   0,                       /* vid_mem: set by init */
   0,                       /* vid_phys_base */
   TRUE                     /* windowed */
};
