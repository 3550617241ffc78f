#include "engine/backends/sdl/SdlEventPump.h"

#include <SDL.h>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/backends/sdl/SdlScreen.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

Key keyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_b:
            return Key::B;
        case SDLK_n:
            return Key::N;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_F1:
            return Key::F1;
        case SDLK_TAB:
            return (SDL_GetModState() & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_f:
            return Key::F;
        case SDLK_w:
            return Key::W;
        case SDLK_p:
            return Key::P;
        case SDLK_h:
            return Key::H;
        case SDLK_v:
            return Key::V;
        case SDLK_m:
            return Key::M;
        default:
            return Key::Other;
    }
}

// Drops the last UTF-8 character.
std::string withoutLastCharacter(const std::string& s) {
    size_t end = s.size();
    while (end > 0) {
        --end;
        if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80) break;
    }
    return s.substr(0, end);
}

InputField* fieldAbove(Object& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (auto* f = t->object().getComponent<InputField>(); f && f->enabled()) return f;
    return nullptr;
}

// The interface object a tap at this canvas point lands on (what hit tests see), or null.
Object* hitAt(const World& world, Vec2 p) {
    auto order = ui::drawOrder(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Object* o = *it;
        auto* rect = o->getComponent<UIRect>();
        if (!rect || !rect->rect().contains(p) || !ui::groupBlocksRaycasts(*o)) continue;
        bool target = false;
        if (auto* img = o->getComponent<Image>(); img && img->enabled() && img->raycastTarget) target = true;
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->raycastTarget)
            target = true;
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) target = true;
        if (auto* f = o->getComponent<InputField>(); f && f->enabled()) target = true;
        if (target) return o;
    }
    return nullptr;
}

// The topmost open panel: the last one in drawing order.
Object* topmostPanel(const World& world) {
    Object* top = nullptr;
    for (auto* o : ui::drawOrder(world))
        if (o->getComponent<PanelMarker>()) top = o;
    return top;
}

}  // namespace

SdlEventPump::SdlEventPump(SDL_Window* window, SdlScreen& screen, std::function<void(bool)> onPause)
    : window_(window), screen_(screen), onPause_(std::move(onPause)) {
    // SDL may start with typing on; it is switched on only while a panel with a field is on top.
    SDL_StopTextInput();
}

void SdlEventPump::pump(World& world) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, world);
    updateTextInput(world);
}

void SdlEventPump::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    Log::debug(h ? "window minimised or hidden: the game pauses" : "window shown again: the game resumes");
    if (onPause_) onPause_(h);
}

void SdlEventPump::focus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    if (old) {
        old->focused = false;
        old->onEndEdit.invoke(old->text());
    }
    focused_ = field ? handleOf(field) : Handle<InputField>();
    if (field) field->focused = true;
}

void SdlEventPump::pointerDown(World& world, float x, float y) {
    world.input().pointerDown({x, y});
    // A tap on a field starts typing into it; a tap anywhere else ends the typing.
    Object* hit = hitAt(world, ui::viewport(world).toCanvas({x, y}));
    focus(hit ? fieldAbove(*hit) : nullptr);
}

void SdlEventPump::updateTextInput(World& world) {
    // Typing is on while the topmost panel holds a field (the on-screen keyboard's cue on a phone).
    Object* panel = topmostPanel(world);
    InputField* field = panel ? panel->getComponentInChildren<InputField>() : nullptr;
    bool wanted = field != nullptr;
    // A field the keyboard focus opened for typing (Enter on it) is typed into like a tapped one.
    if (field && field->focused && !focused_.get()) focus(field);
    if (InputField* f = focused_.get()) {
        bool inPanel = false;
        for (Transform* t = &f->transform(); t; t = t->parent())
            if (&t->object() == panel) inPanel = true;
        // A field whose focus the game (or the web page's own field over it) took away ends the
        // typing too.
        if (!wanted || !inPanel || !f->object().activeInHierarchy() || !f->focused) focus(nullptr);
    }
    if (wanted != textInput_) {
        textInput_ = wanted;
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void SdlEventPump::handle(const SDL_Event& e, World& world) {
    Input& in = world.input();
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
#ifdef __EMSCRIPTEN__
                // The page's own visibility handler pauses and resumes at once (setHidden); these
                // arrive only when the page runs frames again, both together, too late to act on.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    screen_.invalidate();
                    break;
#else
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Only a window still away pauses the game. Opening the window with its OpenGL
                    // renderer hides and shows it again at once (SDL recreates it), which would
                    // pause and resume the game before its first frame: the pause writes the store
                    // and schedules every reminder, ~20 ms of the start.
                    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
                        setHidden(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    screen_.invalidate();
                    if (!(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
                        setHidden(false);
                    break;
#endif
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    screen_.refreshSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointerDown(world, static_cast<float>(e.button.x) * screen_.pixelsPerPointX(),
                            static_cast<float>(e.button.y) * screen_.pixelsPerPointY());
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                in.pointerMove({static_cast<float>(e.motion.x) * screen_.pixelsPerPointX(),
                                static_cast<float>(e.motion.y) * screen_.pixelsPerPointY()});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in.pointerUp({static_cast<float>(e.button.x) * screen_.pixelsPerPointX(),
                              static_cast<float>(e.button.y) * screen_.pixelsPerPointY()});
            break;
        case SDL_FINGERDOWN:
            // The first finger down is the pointer until it lifts; other fingers are ignored.
            if (!fingerDown_) {
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                pointerDown(world, e.tfinger.x * static_cast<float>(screen_.width()),
                            e.tfinger.y * static_cast<float>(screen_.height()));
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_)
                in.pointerMove({e.tfinger.x * static_cast<float>(screen_.width()),
                                e.tfinger.y * static_cast<float>(screen_.height())});
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                in.pointerUp({e.tfinger.x * static_cast<float>(screen_.width()),
                              e.tfinger.y * static_cast<float>(screen_.height())});
            }
            break;
        case SDL_TEXTINPUT:
            if (InputField* f = focused_.get()) f->setText(f->text() + e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key key = keyOf(e.key.keysym.sym);
            bool down = e.type == SDL_KEYDOWN;
            if (InputField* f = focused_.get()) {
                // While typing, letters and the space are text; editing keys edit the field.
                if (down && key == Key::Backspace && !f->text().empty())
                    f->setText(withoutLastCharacter(f->text()));
                if (down && key == Key::Enter) {
                    focus(nullptr);
                    swallowEnterUp_ = true;
                }
                if (key != Key::Escape) break;
            }
            if (!down && key == Key::Enter && swallowEnterUp_) {
                swallowEnterUp_ = false;
                break;
            }
            if (down && key == Key::Enter) swallowEnterUp_ = false;
            if (key == Key::Other) break;
            if (down) {
                if (!e.key.repeat) in.keyDown(key);
            } else {
                in.keyUp(key);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
