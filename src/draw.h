// Composing one frame of the window in an off-screen picture.
#pragma once

struct BITMAP;
struct ball_state;

// The frame picture, the speed line over it, then the ball over both.
void compose_frame(const ball_state &s, BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image);
