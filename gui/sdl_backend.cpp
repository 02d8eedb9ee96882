#include "gui/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "gui/display.h"
#include "gui/indev.h"
#include "gui/timer.h"

namespace gui {

namespace {

// The pump looks at the window system on every toolkit pass: it costs one non-blocking
// check, and input must not wait for a period to run out once the loop is awake.
constexpr uint32_t pump_period_ms = 0;

struct pointer_state {
    point p;
    bool pressed;
};
struct key_state {
    uint32_t key;
    bool pressed;
};

struct sdl_state {
    SDL_Window *win;
    SDL_Renderer *ren;
    SDL_Texture *tex;
    display *disp;
    coord w, h;
    timer *pump;
    indev *pointer;
    indev *keypad;
    indev *encoder;
    bool quit;
    bool presented_dirty; // the texture changed since the last present
    // input queues, drained by the read callbacks
    std::deque<pointer_state> ptr_q;
    pointer_state ptr_last;
    std::deque<key_state> key_q;
    key_state key_last;
    int32_t enc_diff;
    bool enc_pressed;
    SDL_FingerID finger;
    bool finger_down;
    // text input
    bool text_on;
    sdl_text_handler text;
    std::string comp;
};

sdl_state *S = nullptr;

// Wakes the main loop when the window system has something for us (input above all), so
// that a touch is handled at once rather than when the loop's wait runs out. The thread
// only polls the connection's socket; reading and handling stay on the main thread. It
// looks again only after the main thread re-armed it (sdl_input_arm, before each wait),
// so unread bytes do not make it spin.
struct input_watch {
    std::thread thread;
    std::atomic<bool> running {false};
    std::atomic<bool> armed {false};
    int fd = -1;
    void (*wake)() = nullptr;
};
input_watch W;

void watch_loop()
{
    while (W.running.load()) {
        W.armed.wait(false);
        if (!W.running.load())
            break;
        pollfd p = {W.fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && W.armed.exchange(false))
            W.wake();
    }
}

void watch_stop()
{
    if (!W.running.load())
        return;
    W.running.store(false);
    W.armed.store(true);
    W.armed.notify_one();
    W.thread.join();
    W.armed.store(false);
}

// The socket of the window system's connection, -1 when there is none to watch.
int connection_fd()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (S && SDL_GetWindowWMInfo(S->win, &info) && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

void flush(display *, const area &a, const color *px, int32_t stride)
{
    SDL_Rect r {a.x1, a.y1, area_width(a), area_height(a)};
    SDL_UpdateTexture(S->tex, &r, px, stride * (int)sizeof(color));
    S->presented_dirty = true;
}

void present()
{
    SDL_RenderClear(S->ren);
    SDL_RenderCopy(S->ren, S->tex, nullptr, nullptr);
    SDL_RenderPresent(S->ren);
    S->presented_dirty = false;
}

void flush_end(display *)
{
    if (S->presented_dirty)
        present();
}

void read_pointer(indev *, indev_data *d)
{
    if (!S->ptr_q.empty()) {
        S->ptr_last = S->ptr_q.front();
        S->ptr_q.pop_front();
    }
    d->pos = S->ptr_last.p;
    d->pressed = S->ptr_last.pressed;
    d->more = !S->ptr_q.empty();
}

void read_keypad(indev *, indev_data *d)
{
    if (!S->key_q.empty()) {
        S->key_last = S->key_q.front();
        S->key_q.pop_front();
    }
    d->key = S->key_last.key;
    d->pressed = S->key_last.pressed;
    d->more = !S->key_q.empty();
}

void read_encoder(indev *, indev_data *d)
{
    d->enc_diff = S->enc_diff;
    S->enc_diff = 0;
    d->key = key_enter;
    d->pressed = S->enc_pressed;
}

// Every pointer event is its own step for the input device, in order: a press and the
// moves that follow it in the same burst (a quick flick, or a drag that starts while the
// loop is busy) must each reach the widget, and a press must keep the point where it
// happened. Only a very long backlog of moves is merged, into a move that follows a move.
constexpr size_t ptr_queue_max = 256;

void push_pointer(coord x, coord y, bool pressed)
{
    size_t n = S->ptr_q.size();
    if (n >= ptr_queue_max) {
        const pointer_state &before = n > 1 ? S->ptr_q[n - 2] : S->ptr_last;
        if (S->ptr_q.back().pressed == pressed && before.pressed == pressed) {
            S->ptr_q.back().p = point {x, y};
            return;
        }
    }
    S->ptr_q.push_back(pointer_state {point {x, y}, pressed});
}

bool last_pressed() { return S->ptr_q.empty() ? S->ptr_last.pressed : S->ptr_q.back().pressed; }

void push_key(uint32_t key, bool pressed) { S->key_q.push_back(key_state {key, pressed}); }

uint32_t map_key(SDL_Keycode k, uint16_t mod)
{
    switch (k) {
    case SDLK_UP: return key_up;
    case SDLK_DOWN: return key_down;
    case SDLK_LEFT: return key_left;
    case SDLK_RIGHT: return key_right;
    case SDLK_ESCAPE: return key_esc;
    case SDLK_DELETE: return key_delete;
    case SDLK_BACKSPACE: return key_backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key_enter;
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? key_prev : key_next;
    case SDLK_HOME: return key_home;
    case SDLK_END: return key_end;
    default: return 0;
    }
}

// Window coordinates of a finger (normalised to the window) to logical ones.
point finger_point(float fx, float fy)
{
    int ww, wh;
    SDL_GetWindowSize(S->win, &ww, &wh);
    float lx, ly;
    SDL_RenderWindowToLogical(S->ren, (int)(fx * (float)ww), (int)(fy * (float)wh), &lx, &ly);
    return point {(coord)lx, (coord)ly};
}

coord clampx(coord x) { return x < 0 ? 0 : x >= S->w ? S->w - 1 : x; }
coord clampy(coord y) { return y < 0 ? 0 : y >= S->h ? S->h - 1 : y; }

sdl_key_hook key_hook;

void handle(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_QUIT: S->quit = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            S->quit = true;
        // The texture holds the whole frame: uncovered or resized windows are just shown again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            present();
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && last_pressed() && !S->finger_down)
            push_pointer(S->ptr_last.p.x, S->ptr_last.p.y, false);
        // A window that loses the focus gets no button-up or finger-up later: the press
        // ends here, so no drag is left running.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && last_pressed()) {
            point p = S->ptr_q.empty() ? S->ptr_last.p : S->ptr_q.back().p;
            S->finger_down = false;
            push_pointer(p.x, p.y, false);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        push_pointer(clampx(e.motion.x), clampy(e.motion.y),
                     (e.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        if (e.button.button == SDL_BUTTON_LEFT)
            push_pointer(clampx(e.button.x), clampy(e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            S->enc_pressed = e.type == SDL_MOUSEBUTTONDOWN;
        break;
    case SDL_MOUSEWHEEL: {
        int32_t y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        // Wheel away from the user turns the encoder left.
        S->enc_diff -= y;
        break;
    }
    case SDL_FINGERDOWN:
        if (S->finger_down)
            break; // one finger drives the pointer
        S->finger_down = true;
        S->finger = e.tfinger.fingerId;
        {
            point p = finger_point(e.tfinger.x, e.tfinger.y);
            push_pointer(clampx(p.x), clampy(p.y), true);
        }
        break;
    case SDL_FINGERMOTION:
        if (S->finger_down && e.tfinger.fingerId == S->finger) {
            point p = finger_point(e.tfinger.x, e.tfinger.y);
            push_pointer(clampx(p.x), clampy(p.y), true);
        }
        break;
    case SDL_FINGERUP:
        if (S->finger_down && e.tfinger.fingerId == S->finger) {
            S->finger_down = false;
            point p = finger_point(e.tfinger.x, e.tfinger.y);
            push_pointer(clampx(p.x), clampy(p.y), false);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        uint16_t mod = e.key.keysym.mod;
        SDL_Keycode k = e.key.keysym.sym;
        if (S->text_on) {
            if (!down || !S->text.key)
                break;
            // While composing, the input method owns the keys.
            if (!S->comp.empty())
                break;
            bool ctrl = (mod & KMOD_CTRL) != 0;
            if (ctrl && k >= SDLK_a && k <= SDLK_z)
                S->text.key((uint32_t)k, true, S->text.user);
            else if (uint32_t m = map_key(k, mod))
                S->text.key(m, ctrl, S->text.user);
            break;
        }
        if (down && e.key.repeat)
            break; // the keypad repeats held keys itself
        if (key_hook) {
            uint32_t key = 0;
            if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
                key = (uint32_t)k;
            else if (k >= SDLK_F1 && k <= SDLK_F12)
                key = key_f1 + (uint32_t)(k - SDLK_F1);
            else
                key = map_key(k, mod);
            uint16_t mods = (uint16_t)(((mod & KMOD_SHIFT) ? mod_shift : 0) |
                                       ((mod & KMOD_CTRL) ? mod_ctrl : 0) |
                                       ((mod & KMOD_ALT) ? mod_alt : 0));
            if (key && key_hook(key, mods, down))
                break;
        }
        if (uint32_t m = map_key(k, mod))
            push_key(m, down);
        break;
    }
    case SDL_TEXTINPUT:
        if (S->text_on) {
            S->comp.clear();
            if (S->text.commit)
                S->text.commit(e.text.text, S->text.user);
        }
        break;
    case SDL_TEXTEDITING:
        if (S->text_on) {
            S->comp = e.edit.text;
            if (S->text.compose)
                S->text.compose(e.edit.text, e.edit.start, S->text.user);
        }
        break;
    default: break;
    }
}

void pump_cb(timer *) { sdl_pump(); }

} // namespace

void sdl_set_key_hook(sdl_key_hook hook) { key_hook = hook; }

void sdl_pump()
{
    if (!S)
        return;
    // One look at the window system per pass, then drain what it queued.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        handle(e);
    // Queued input is handled in this pass, not at the devices' next read period.
    if (!S->ptr_q.empty())
        indev_read(S->pointer);
    if (!S->key_q.empty())
        indev_read(S->keypad);
    if (S->enc_diff != 0)
        indev_read(S->encoder);
}

void sdl_set_input_wakeup(void (*wake)())
{
    watch_stop();
    if (!S || !wake)
        return;
    W.fd = connection_fd();
    if (W.fd < 0)
        return;
    W.wake = wake;
    W.running.store(true);
    W.thread = std::thread(watch_loop);
}

bool sdl_input_arm()
{
    if (!S)
        return false;
    if (W.running.load()) {
        W.armed.store(true);
        W.armed.notify_one();
    }
    // What arrived while the pass ran (read in with other traffic, or not yet looked at).
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || !S->ptr_q.empty() || !S->key_q.empty();
}

display *sdl_open(const sdl_config *cfg)
{
    if (S)
        return S->disp;
    sdl_config c = cfg ? *cfg : sdl_config {};
    coord w = c.width > 0 ? c.width : 1280, h = c.height > 0 ? c.height : 800;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    flags |= c.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (c.maximized)
        flags |= SDL_WINDOW_MAXIMIZED;
    SDL_Window *win = SDL_CreateWindow(c.title ? c.title : "gui", SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        SDL_Quit();
        return nullptr;
    }
    SDL_Renderer *ren = SDL_CreateRenderer(win, -1, 0);
    if (!ren) {
        SDL_DestroyWindow(win);
        SDL_Quit();
        return nullptr;
    }
    SDL_RenderSetLogicalSize(ren, w, h);
    SDL_Texture *tex =
        SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!tex) {
        SDL_DestroyRenderer(ren);
        SDL_DestroyWindow(win);
        SDL_Quit();
        return nullptr;
    }
    SDL_StopTextInput(); // only while a text field asks for it

    S = new sdl_state {};
    S->win = win;
    S->ren = ren;
    S->tex = tex;
    S->w = w;
    S->h = h;
    display_backend be {};
    be.user = S;
    be.flush = flush;
    be.flush_end = flush_end;
    S->disp = display_new(w, h, &be);
    display_set_default(S->disp);
    S->pointer = indev_new(indev_type::pointer, read_pointer, S);
    S->keypad = indev_new(indev_type::keypad, read_keypad, S);
    S->encoder = indev_new(indev_type::encoder, read_encoder, S);
    for (indev *d : {S->pointer, S->keypad, S->encoder})
        indev_set_display(d, S->disp);
    S->pump = timer_add(pump_cb, pump_period_ms, nullptr);
    return S->disp;
}

void sdl_close()
{
    if (!S)
        return;
    watch_stop();
    timer_remove(S->pump);
    indev_delete(S->pointer);
    indev_delete(S->keypad);
    indev_delete(S->encoder);
    display_delete(S->disp);
    SDL_DestroyTexture(S->tex);
    SDL_DestroyRenderer(S->ren);
    SDL_DestroyWindow(S->win);
    SDL_Quit();
    delete S;
    S = nullptr;
}

display *sdl_display() { return S ? S->disp : nullptr; }
void sdl_set_title(const char *title)
{
    if (S && title)
        SDL_SetWindowTitle(S->win, title);
}
bool sdl_quit_requested() { return S && S->quit; }
void sdl_clear_quit()
{
    if (S)
        S->quit = false;
}
indev *sdl_pointer() { return S ? S->pointer : nullptr; }
indev *sdl_keypad() { return S ? S->keypad : nullptr; }
indev *sdl_encoder() { return S ? S->encoder : nullptr; }
void *sdl_window_handle() { return S ? S->win : nullptr; }

int sdl_scale_pct()
{
    if (!S)
        return 100;
    int ow, oh;
    SDL_GetRendererOutputSize(S->ren, &ow, &oh);
    int a = ow * 100 / S->w, b = oh * 100 / S->h;
    return a < b ? a : b;
}

void sdl_text_begin(const area &a, const sdl_text_handler *h)
{
    if (!S || !h)
        return;
    S->text = *h;
    S->text_on = true;
    S->comp.clear();
    // The candidate window is placed in window coordinates.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(S->ren, &sx, &sy);
    SDL_Rect vp;
    SDL_RenderGetViewport(S->ren, &vp);
    int ow, oh, ww, wh;
    SDL_GetRendererOutputSize(S->ren, &ow, &oh);
    SDL_GetWindowSize(S->win, &ww, &wh);
    float px = ow ? (float)ww / (float)ow : 1; // output pixels to window points
    SDL_Rect r {(int)((a.x1 + vp.x) * sx * px), (int)((a.y1 + vp.y) * sy * px),
                (int)(area_width(a) * sx * px), (int)(area_height(a) * sy * px)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void sdl_text_end()
{
    if (!S || !S->text_on)
        return;
    S->text_on = false;
    S->comp.clear();
    S->text = sdl_text_handler {};
    SDL_StopTextInput();
}

bool sdl_text_active() { return S && S->text_on; }
const char *sdl_text_composition() { return S ? S->comp.c_str() : ""; }

} // namespace gui
