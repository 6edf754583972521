// The window's loop in the browser: the page calls one step per animation frame (a loop that slept
// would freeze the page). The canvas follows the viewport at the device's pixel ratio through SDL's
// resizable window; the page adds what a phone's browser has and a desktop window has not: the
// back gesture or button as the back key, and the on-screen keyboard for text fields, typed into a
// hidden input element that a tap focuses while a field is being edited.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "platform/render/TextInput.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"
#include "platform/shell/DesktopShell.h"
#include "platform/web/WebServices.h"

namespace gz {
namespace {

// clang-format off
EM_JS(int, gzInBrowser, (), { return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0; });

EM_JS(void, gzPageStart, (), {
  const page = Module.gzPage = { back: 0, typed: [], wantsKeyboard: false };
  // One extra history entry catches the back gesture; each back re-arms it.
  history.pushState({ gramzel: 1 }, '');
  window.addEventListener('popstate', () => { page.back++; history.pushState({ gramzel: 1 }, ''); });
  const input = document.createElement('input');
  input.type = 'text';
  input.id = 'gramzel-keyboard';
  input.autocomplete = 'off';
  input.setAttribute('autocapitalize', 'sentences');
  input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;';
  document.body.appendChild(input);
  page.input = input;
  const keys = { Backspace: 1, Enter: 2, ArrowLeft: 3, ArrowRight: 4, Delete: 5 };
  input.addEventListener('keydown', e => {
    e.stopPropagation();
    if (keys[e.key]) { page.typed.push(-keys[e.key]); e.preventDefault(); }
  });
  input.addEventListener('keyup', e => e.stopPropagation());
  input.addEventListener('keypress', e => e.stopPropagation());
  input.addEventListener('beforeinput', e => {
    if (e.inputType === 'deleteContentBackward') page.typed.push(-1);
  });
  input.addEventListener('input', () => { if (input.value) page.typed.push(input.value); input.value = ''; });
  // Focusing from the tap itself is what lets a phone's browser open its keyboard.
  const focusIfWanted = () => { if (page.wantsKeyboard) input.focus({ preventScroll: true }); };
  window.addEventListener('touchend', focusIfWanted, true);
  window.addEventListener('mouseup', focusIfWanted, true);
});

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
};

void pageInput(PageLoop& loop) {
    InputBuilder& in = loop.shell->input();
    if (loop.backHeld) {
        in.keyRelease(Key::Back);
        loop.backHeld = false;
    } else if (gzPageTakeBack() > 0) {
        in.keyPress(Key::Back);
        loop.backHeld = true;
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
}

void pageFrame(void* arg) {
    auto& loop = *static_cast<PageLoop*>(arg);
    pageInput(loop);
    double start = emscripten_get_now();
    bool goOn = loop.shell->step();
    gzPageFrameTime(emscripten_get_now() - start);
    if (goOn) return;
    emscripten_cancel_main_loop();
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
    static PageLoop loop;
    loop.shell = this;
    framesGoOn_ = true;
    emscripten_set_main_loop_arg(pageFrame, &loop, 0, 0);
    return 0;
}

}  // namespace gz
