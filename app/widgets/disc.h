// The spinning record of the player: a disc that turns while a song plays, under a
// tone-arm that swings onto it when playing starts and back off when it stops.
#pragma once

#include "gui/obj.h"

extern const gui::obj_class disc_class;

gui::obj *disc_create(gui::obj *parent);
void disc_start(gui::obj *disc);
void disc_stop(gui::obj *disc);
bool disc_playing(const gui::obj *disc);
// The size of the disc body picture (0 x 0 when it cannot be read).
gui::point disc_body_size();
// Angles in tenths of a degree (tests).
int disc_angle(const gui::obj *disc);
void disc_set_angle(gui::obj *disc, int tenths);
int disc_arm_angle(const gui::obj *disc);
