/* The web platform's tables of drawing functions, in place of the library's
 * (vtable.c, vtable24.c, vtable32.c). A table names every function it may
 * call, so each of the library's tables would bring every sprite, polygon,
 * spline and 3D routine of its depth into the page, over a fifth of the
 * program, for a toy that never calls them.
 *
 * What a program on the page draws with:
 * - on 32-bit bitmaps (the screen's depth, websystem.c): pixels,
 *   horizontal and vertical lines, filled rectangles, sprites, text in a
 *   bitmap font, blits of every kind, masked blits and clearing;
 * - 24-bit bitmaps hold the pictures while they load, before they take the
 *   screen's depth: only their pixels are read and written.
 * Any other drawing calls a missing function, which stops the program
 * (emscripten reports a null function call). */
#include "allegro.h"
#include "allegro/internal/aintern.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

GFX_VTABLE __linear_vtable24 =
{
   .color_depth = 24,
   .mask_color = MASK_COLOR_24,
   .unwrite_bank = _stub_unbank_switch,
   .getpixel = _linear_getpixel24,
   .putpixel = _linear_putpixel24,
   .clear_to_color = _linear_clear_to_color24,
   .blit_between_formats = _blit_between_formats,
};

GFX_VTABLE __linear_vtable32 =
{
   .color_depth = 32,
   .mask_color = MASK_COLOR_32,
   .unwrite_bank = _stub_unbank_switch,
   .getpixel = _linear_getpixel32,
   .putpixel = _linear_putpixel32,
   .vline = _linear_vline32,
   .hline = _linear_hline32,
   .hfill = _linear_hline32,
   .rectfill = _normal_rectfill,
   .draw_sprite = _linear_draw_sprite32,
   .draw_glyph = _linear_draw_glyph32,
   .blit_from_memory = _linear_blit32,
   .blit_to_memory = _linear_blit32,
   .blit_from_system = _linear_blit32,
   .blit_to_system = _linear_blit32,
   .blit_to_self = _linear_blit32,
   .blit_to_self_forward = _linear_blit32,
   .blit_to_self_backward = _linear_blit_backward32,
   .blit_between_formats = _blit_between_formats,
   .masked_blit = _linear_masked_blit32,
   .clear_to_color = _linear_clear_to_color32,
};

BEGIN_COLOR_DEPTH_LIST
   COLOR_DEPTH_24
   COLOR_DEPTH_32
END_COLOR_DEPTH_LIST
