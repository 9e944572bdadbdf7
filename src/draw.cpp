#include "draw.h"

#include <allegro.h>

#include "ball.h"
#include "layout.h"

void compose_frame(const ball_state &s, BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image)
{
    blit(frame_image, back_buffer, 0, 0, 0, 0, back_buffer->w, back_buffer->h);
    int colour = makecol(speed_text_r, speed_text_g, speed_text_b);
    textprintf_ex(back_buffer, font, speed_text_x, speed_text_y, colour, -1,
                  "Szybkosc x: %f, Szybkosc y: %f", s.speed_x, s.speed_y);
    // The corner is subtracted in float and truncated toward zero; the
    // library clips the sprite at the buffer's edges.
    masked_blit(ball_sprite, back_buffer, 0, 0,
                static_cast<int>(s.ball_x - sprite_half), static_cast<int>(s.ball_y - sprite_half),
                back_buffer->w, back_buffer->h);
}
