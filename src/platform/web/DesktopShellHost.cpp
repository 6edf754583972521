// The window's loop in the browser: the page calls one step per animation frame (a loop that slept
// would freeze the page). The canvas follows the viewport at the device's pixel ratio through SDL's
// resizable window; the page adds what a phone's browser has and a desktop window has not: the
// back gesture or button as the back key, and the on-screen keyboard for text fields, typed into a
// hidden input element that a tap focuses while a field is being edited.
#include <emscripten.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/render/TextInput.h"
#include "platform/core/Node.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/shell/DesktopShell.h"
#include "platform/web/WebServices.h"

namespace gz {
namespace {

// clang-format off
EM_JS(int, gzInBrowser, (), { return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0; });

EM_JS(void, gzPageStart, (), {
  const page = Module.gzPage = { back: 0, typed: [], wantsKeyboard: false, guarded: false, uploads: 0, uploadedPixels: 0,
                                 fieldText: null };
  // The app holds one history entry above the page's own while it is on a screen with somewhere to
  // go back to: the browser's back takes it away, which the app hears as its back key. Where the
  // app's back would quit, the page goes back once more, past itself, as a phone leaves a web app;
  // where the tab has nothing before the page, it simply stays.
  page.arm = () => {
    if (page.guarded) return;
    history.pushState({ gramzel: 1 }, '');
    page.guarded = true;
  };
  page.arm();
  window.addEventListener('popstate', e => {
    if (e.state && e.state.gramzel) { page.guarded = true; return; }  // forward onto the app's entry
    page.guarded = false;
    page.back++;
  });
  const input = document.createElement('input');
  input.type = 'text';
  input.id = 'gramzel-keyboard';
  input.autocomplete = 'off';
  input.setAttribute('autocapitalize', 'sentences');
  input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;';
  document.body.appendChild(input);
  page.input = input;
  // A composing keyboard (most phone keyboards) edits a word in place before committing it: the
  // field shows the word as it grows, by taking back what of it was shown and typing the rest,
  // and the committed word replaces it once.
  let composing = false, shown = '';
  const show = text => {
    const was = [...shown], now = [...text];
    let same = 0;
    while (same < was.length && same < now.length && was[same] === now[same]) ++same;
    for (let i = same; i < was.length; ++i) page.typed.push(-1);
    if (same < now.length) page.typed.push(now.slice(same).join(''));
    shown = text;
  };
  input.addEventListener('compositionstart', () => { composing = true; shown = ''; });
  input.addEventListener('compositionupdate', e => show(e.data || ''));
  input.addEventListener('compositionend', e => {
    show(e.data || '');
    composing = false;
    shown = '';
    input.value = '';
  });
  const keys = { Backspace: 1, Enter: 2, ArrowLeft: 3, ArrowRight: 4, Delete: 5 };
  input.addEventListener('keydown', e => {
    e.stopPropagation();
    // Keys that edit a composition belong to it.
    if (composing || e.isComposing || e.keyCode === 229) return;
    if (keys[e.key]) { page.typed.push(-keys[e.key]); e.preventDefault(); }
  });
  input.addEventListener('keyup', e => e.stopPropagation());
  input.addEventListener('keypress', e => e.stopPropagation());
  input.addEventListener('beforeinput', e => {
    if (composing || e.isComposing || e.inputType === 'insertCompositionText') return;
    if (e.inputType === 'deleteContentBackward') { page.typed.push(-1); e.preventDefault(); }
    else if (e.inputType === 'insertText' && e.data) { page.typed.push(e.data); e.preventDefault(); }
  });
  // What the events above did not take (a keyboard that only says "input") is read off the field.
  input.addEventListener('input', e => {
    if (composing || e.isComposing) return;
    if (input.value) page.typed.push(input.value);
    input.value = '';
  });
  // Focusing from the tap itself is what lets a phone's browser open its keyboard.
  const focusIfWanted = () => { if (page.wantsKeyboard) input.focus({ preventScroll: true }); };
  window.addEventListener('touchend', focusIfWanted, true);
  window.addEventListener('mouseup', focusIfWanted, true);
});

EM_JS(void, gzPageArm, (), { Module.gzPage.arm(); });

// The second package (what the first screens do not show) is in; the page says so (index.html).
EM_JS(int, gzPageLaterReady, (), { return Module.gzLaterReady ? 1 : 0; });
EM_JS(int, gzPageMenuReady, (), { return Module.gzMenuReady ? 1 : 0; });
// Asks for the larger text fonts (fetched once) and says whether they are in.
EM_JS(int, gzPageAskFonts, (), {
    if (Module.gzWantFonts) Module.gzWantFonts();
    return Module.gzFontsReady ? 1 : 0;
});

// The app asked to quit on its back key: a tab cannot close itself, so the page leaves as the
// browser's back would (nothing happens where the tab has no earlier page) and the app goes on.
EM_JS(void, gzPageLeave, (), { history.back(); });

EM_JS(void, gzPageUploads, (double uploads, double pixels), {
  Module.gzPage.uploads = uploads;
  Module.gzPage.uploadedPixels = pixels;
});

// The text of the field being edited, for anyone checking what the keyboard typed (null: none).
EM_JS(void, gzPageFieldText, (const char* text), { Module.gzPage.fieldText = text ? UTF8ToString(text) : null; });

// The page keeps the time of its last 1000 steps (ms) for anyone measuring it (Module.gzPage.frameMs).
EM_JS(void, gzPageFrameTime, (double ms), {
  const t = Module.gzPage.frameMs || (Module.gzPage.frameMs = []);
  t.push(ms);
  if (t.length > 1000) t.shift();
});

EM_JS(int, gzPageTakeBack, (), { const p = Module.gzPage; const n = p.back; p.back = 0; return n; });

// A field that takes the focus opens the keyboard at once where the browser lets a page do that
// shortly after a tap, and at the next tap where it wants the focus given within the tap itself.
EM_JS(void, gzPageWantsKeyboard, (int wants), {
  const p = Module.gzPage;
  const was = p.wantsKeyboard;
  p.wantsKeyboard = !!wants;
  if (wants && !was) p.input.focus({ preventScroll: true });
  if (!wants && document.activeElement === p.input) p.input.blur();
});

// The next typed item: > 0 text (its UTF-8 length, copied to `dst` when it fits), < 0 an edit key,
// 0 nothing left.
EM_JS(int, gzPageNextTyped, (char* dst, int capacity), {
  const p = Module.gzPage;
  if (!p.typed.length) return 0;
  const item = p.typed[0];
  if (typeof item === 'number') { p.typed.shift(); return item; }
  const n = lengthBytesUTF8(item);
  if (n + 1 > capacity) { p.typed.shift(); return 0; }
  stringToUTF8(item, dst, capacity);
  p.typed.shift();
  return n;
});
// clang-format on

struct PageLoop {
    DesktopShell* shell;
    bool backHeld = false;
    std::string scene;
    std::optional<std::string> fieldText;
};

// Returns whether the back key went down this frame.
bool pageInput(PageLoop& loop) {
    InputBuilder& in = loop.shell->input();
    bool backNow = false;
    if (loop.backHeld) {
        in.keyRelease(Key::Back);
        loop.backHeld = false;
    } else if (gzPageTakeBack() > 0) {
        in.keyPress(Key::Back);
        loop.backHeld = backNow = true;
    }
    char text[256];
    while (int got = gzPageNextTyped(text, sizeof text)) {
        if (got > 0) {
            in.typeText(std::string(text, static_cast<size_t>(got)));
            continue;
        }
        static constexpr Key kEditKeys[] = {Key::Backspace, Key::Enter, Key::Left, Key::Right, Key::Delete};
        Key k = kEditKeys[std::min(-got, 5) - 1];
        in.keyPress(k);
        in.keyRelease(k);
    }
    gzPageWantsKeyboard(TextInput::focusedCount() > 0);
    return backNow;
}

void publishFieldText(PageLoop& loop) {
    std::optional<std::string> now;
    if (TextInput::focusedCount() > 0) {
        loop.shell->engine().scene().forEachNode(
            [&](Node& n) {
                if (now) return;
                for (TextInput* f : n.getAll<TextInput>())
                    if (f->focused()) now = f->text;
            },
            false);
    }
    if (now == loop.fieldText) return;
    loop.fieldText = now;
    gzPageFieldText(now ? now->c_str() : nullptr);
}

void pageFrame(void* arg) {
    auto& loop = *static_cast<PageLoop*>(arg);
    const bool back = pageInput(loop);
    double start = emscripten_get_now();
    const bool goOn = loop.shell->step();
    gzPageFrameTime(emscripten_get_now() - start);
    Engine& engine = loop.shell->engine();
    if (!goOn && engine.quitRequested() && back) {
        // The back key asked to quit: the page leaves instead, and the app lives on should it stay.
        engine.cancelQuit();
        if (AppServices* app = Services::current().app.get()) app->clearQuitRequest();
        gzPageLeave();
    } else if (!goOn) {
        emscripten_cancel_main_loop();
        return;
    } else if (back || engine.scene().name != loop.scene) {
        gzPageArm();
    }
    loop.scene = engine.scene().name;
    gzPageUploads(static_cast<double>(loop.shell->uploads()), static_cast<double>(loop.shell->uploadedPixels()));
    publishFieldText(loop);
}

}  // namespace

bool DesktopShell::hostHasDisplay() { return gzInBrowser() != 0; }

// Returns at once: the browser calls the frames from now on, so the caller keeps the shell, the
// engine and the renderer (framesGoOn()).
int DesktopShell::run() {
    if (!window_) return 1;
    closeRequested_ = false;
    framesRun_ = 0;
    lastFrameSeconds_ = -1;
    gzPageStart();
    useBrowserServices(Services::current());
    // A tab is not the page's to close: a quit leaves the page, so nothing asks first.
    if (AppServices* app = Services::current().app.get()) app->setQuitAsksFirst(false);
    static PageLoop loop;
    loop.shell = this;
    // The start screen comes with the first package, the main menu's pictures right after it; a
    // screen past them waits for the rest (and asks for the larger text fonts, which the workspace
    // waits for too), saying so once.
    engine_.scenes().mayLoad = [](const std::string& name) {
        static bool told = false;
        const bool past = name != "Start" && name != "MainMenu";
        const bool fonts = past && gzPageAskFonts();
        if (name == "Start" || (name == "MainMenu" && gzPageMenuReady()) ||
            (gzPageLaterReady() && (name != "Workspace" || fonts))) {
            told = false;
            return true;
        }
        if (!told) showPageToast("Chwileczkę…", "Just a moment…");
        told = true;
        return false;
    };
    framesGoOn_ = true;
    emscripten_set_main_loop_arg(pageFrame, &loop, 0, 0);
    return 0;
}

}  // namespace gz
