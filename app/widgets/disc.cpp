/*
 * Draws a disc picture turned by a timer, a fixed mask over it, and a tone-arm picture turned
 * about its own pivot, all placed from the object's centre. disc_start marks the disc as playing.
 * It then either resumes the turn timer at once or first animates the arm to ARM_ON, and arm_exec
 * resumes the timer when that animation reaches its end while the disc still plays. disc_stop
 * pauses the timer and swings the arm back to ARM_OFF. The three pictures are loaded on
 * construction or on a size query and shared by all discs.
 */
#include "app/widgets/disc.h"

#include "app/widgets/widget_base.h"
#include "gui/anim.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/image.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// With a step of 20 every 80 ms the disc turns 2 degrees per tick, so a full 3600 takes 180 ticks,
// 14.4 seconds.
constexpr uint32_t TURN_MS = 80;
constexpr int TURN_STEP = 20; // tenths of a degree per tick
// The arm angles are in tenths of a degree; draw takes them modulo 3600, so 3600 is drawn as 0 and
// the swing spans 20 degrees.
constexpr int ARM_OFF = 3400, ARM_ON = 3600;
constexpr uint32_t ARM_MS = 500;
constexpr gui::coord ARM_LEFT = 42, ARM_TOP = 2; // from the body's centre and top
constexpr gui::point ARM_PIVOT {89, 12};

// Decoded once, shared by every disc, kept for the program's life.
gui::image *body_img, *mask_img, *arm_img;

struct disc_obj {
    obj base;
    int angle;     // disc, tenths of a degree
    int arm_angle; // tone-arm
    gui::timer *turn;
    bool playing;
};

// Returns null for a null object or one of another class, so every public call below quietly
// ignores such objects.
disc_obj *as_disc(const obj *o) { return o && o->cls == &disc_class ? (disc_obj *)o : nullptr; }

// A picture that is still null is tried again on each call, so a failed load is retried by the
// next construction or size query.
void load_images()
{
    if (!body_img)
        body_img = img_load_decoded(res_path("res/media/img_disc_body.png"));
    if (!mask_img)
        mask_img = img_load_decoded(res_path("res/media/img_disc_mask.png"));
    if (!arm_img)
        arm_img = img_load_decoded(res_path("res/media/img_disc_tonearm.png"));
}

void turn_tick(gui::timer *t)
{
    auto *d = static_cast<disc_obj *>(gui::timer_user_data(t));
    // When a step lands exactly on 0 the angle is stored as 1 instead: 3580 + 20 gives 0, then 1,
    // 21, 41 and so on.
    d->angle = (d->angle + TURN_STEP) % 3600;
    if (d->angle == 0)
        d->angle = 1;
    gui::obj_invalidate(&d->base);
}

// Called with each interpolated angle. The turn resumes only on the final ARM_ON value and only if
// still playing, so a stop during the swing keeps the disc still.
void arm_exec(void *var, int32_t v)
{
    auto *d = static_cast<disc_obj *>(var);
    d->arm_angle = int(v);
    gui::obj_invalidate(&d->base);
    if (v == ARM_ON && d->playing && d->turn)
        gui::timer_resume(d->turn);
}

void swing_arm(disc_obj *d, int to)
{
    // Cancelling first means a new swing starts from wherever the arm is now, instead of two
    // animations writing the same field.
    gui::anim_cancel(d, arm_exec);
    gui::anim a;
    gui::anim_init(&a);
    a.var = d;
    a.exec = arm_exec;
    a.from = d->arm_angle;
    a.to = to;
    a.duration = ARM_MS;
    gui::anim_run(&a);
}

void draw(disc_obj *d, gui::draw_ctx *ctx)
{
    if (!body_img)
        return;
    obj *o = &d->base;
    int bw = body_img->header.w, bh = body_img->header.h;
    // The centre rounds up: coordinates 0..95 give 48.
    int cx = (o->coords.x1 + o->coords.x2 + 1) / 2, cy = (o->coords.y1 + o->coords.y2 + 1) / 2;
    gui::area body {cx - bw / 2, cy - bh / 2, cx - bw / 2 + bw - 1, cy - bh / 2 + bh - 1};
    gui::image_paint p;
    gui::image_paint_init(&p);
    p.antialias = true;
    p.angle = int16_t(d->angle);
    // The body is turned by the disc angle; the mask is drawn unturned on top, and the arm is
    // placed ARM_LEFT right of centre and ARM_TOP below the body's top edge.
    gui::draw_image(ctx, &p, body, body_img);
    if (mask_img) {
        int mw = mask_img->header.w, mh = mask_img->header.h;
        gui::image_paint_init(&p);
        gui::draw_image(
            ctx, &p,
            gui::area {cx - mw / 2, cy - mh / 2, cx - mw / 2 + mw - 1, cy - mh / 2 + mh - 1},
            mask_img);
    }
    if (arm_img) {
        int aw = arm_img->header.w, ah = arm_img->header.h;
        gui::coord x = gui::coord(cx + ARM_LEFT), y = gui::coord(body.y1 + ARM_TOP);
        gui::image_paint_init(&p);
        p.antialias = true;
        p.angle = int16_t(d->arm_angle % 3600);
        p.pivot = ARM_PIVOT;
        gui::draw_image(ctx, &p, gui::area {x, y, gui::coord(x + aw - 1), gui::coord(y + ah - 1)},
                        arm_img);
    }
}

void disc_ctor(const gui::obj_class *, obj *o)
{
    disc_obj *d = (disc_obj *)o;
    d->arm_angle = ARM_OFF;
    // The timer is created paused, so the disc stays still until disc_start.
    d->turn = gui::timer_add(turn_tick, TURN_MS, d);
    gui::timer_pause(d->turn);
    load_images();
}

void disc_dtor(const gui::obj_class *, obj *o)
{
    disc_obj *d = (disc_obj *)o;
    // The arm animation is cancelled before the object goes, because arm_exec writes into it.
    gui::anim_cancel(d, arm_exec);
    if (d->turn)
        gui::timer_remove(d->turn);
    d->turn = nullptr;
}

void disc_event(const gui::obj_class *cls, gui::event *e)
{
    gui::class_event_base(cls, e);
    // Bubbled events from children are ignored.
    if (e->target_deleted || e->target != e->current)
        return;
    if (e->code == gui::ev_draw_main)
        draw((disc_obj *)e->target, gui::event_draw_ctx(e));
    else if (e->code == gui::ev_ext_draw_size)
        gui::event_raise_ext_draw(e, 48); // the tone-arm swings out of the box
}

} // namespace

const gui::obj_class disc_class = {
    &gui::base_class, disc_ctor, disc_dtor, disc_event, sizeof(disc_obj), 96, 96, 0, 0, "disc"};

obj *disc_create(obj *parent)
{
    obj *o = widget_create_themed(&disc_class, parent);
    if (!o)
        return nullptr;
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_border_width(o, 0);
    gui::set_pad_all(o, 0);
    gui::obj_set_flag(o, gui::flag_clickable, false);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

void disc_start(obj *o)
{
    disc_obj *d = as_disc(o);
    if (!d || d->playing)
        return;
    d->playing = true;
    // If the arm already rests on the disc the turn resumes now; otherwise arm_exec resumes it at
    // the end of the swing.
    if (d->arm_angle == ARM_ON)
        gui::timer_resume(d->turn);
    else
        swing_arm(d, ARM_ON);
}

void disc_stop(obj *o)
{
    disc_obj *d = as_disc(o);
    if (!d || !d->playing)
        return;
    d->playing = false;
    gui::timer_pause(d->turn);
    swing_arm(d, ARM_OFF);
}

bool disc_playing(const obj *o)
{
    disc_obj *d = as_disc(o);
    return d && d->playing;
}

gui::point disc_body_size()
{
    // Loads the pictures itself so the size is known before any disc exists.
    load_images();
    return body_img ? gui::point {gui::coord(body_img->header.w), gui::coord(body_img->header.h)}
                    : gui::point {0, 0};
}

int disc_angle(const obj *o)
{
    disc_obj *d = as_disc(o);
    return d ? d->angle : 0;
}

int disc_arm_angle(const obj *o)
{
    disc_obj *d = as_disc(o);
    return d ? d->arm_angle : 0;
}

void disc_set_angle(obj *o, int tenths)
{
    if (disc_obj *d = as_disc(o)) {
        // Negative values wrap too: -10 gives 3590 and 7200 gives 0, so this call, unlike
        // turn_tick, can store 0.
        d->angle = ((tenths % 3600) + 3600) % 3600;
        gui::obj_invalidate(o);
    }
}
