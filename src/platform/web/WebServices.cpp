#include "platform/web/WebServices.h"

#include <emscripten.h>
#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace gz {
namespace {

// clang-format off
// Copies the data folder to IndexedDB; a write while a copy runs is picked up by one more copy.
EM_JS(void, gzPersistFiles, (), {
  const p = Module.gzPersist || (Module.gzPersist = { running: false, again: false });
  if (p.running) { p.again = true; return; }
  p.running = true;
  const run = () => FS.syncfs(false, err => {
    if (err) console.warn('gramzel: cannot store the files', err);
    if (p.again) { p.again = false; run(); return; }
    p.running = false;
  });
  run();
});

EM_JS(void, gzDownload, (const char* path, const char* name), {
  const bytes = FS.readFile(UTF8ToString(path));
  const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
});

// 1 when the browser's share sheet was asked, 0 when it cannot share files (the caller downloads).
EM_JS(int, gzShareFile, (const char* path, const char* name, const char* text), {
  const file = new File([FS.readFile(UTF8ToString(path))], UTF8ToString(name), { type: 'image/png' });
  const data = { files: [file] };
  const t = UTF8ToString(text);
  if (t) data.text = t;
  if (!navigator.canShare || !navigator.canShare(data)) return 0;
  navigator.share(data).catch(e => console.info('gramzel: share ended:', e && e.name));
  return 1;
});

// A short line at the bottom of the page that says what was done, for a few seconds.
EM_JS(void, gzToast, (const char* text), {
  let t = document.getElementById('gramzel-toast');
  if (!t) {
    t = document.createElement('div');
    t.id = 'gramzel-toast';
    t.setAttribute('role', 'status');
    t.style.cssText = 'position:fixed;left:50%;bottom:calc(24px + env(safe-area-inset-bottom));transform:translateX(-50%);' +
      'max-width:80vw;padding:10px 18px;border-radius:20px;background:rgba(20,20,24,.92);color:#fff;' +
      'font:15px sans-serif;text-align:center;pointer-events:none;transition:opacity .3s;opacity:0;z-index:10;';
    document.body.appendChild(t);
  }
  t.textContent = UTF8ToString(text);
  t.style.opacity = '1';
  clearTimeout(t.hideTimer);
  t.hideTimer = setTimeout(() => { t.style.opacity = '0'; }, 2600);
});

// 1 when the browser's share sheet was asked for the address; 0 when the address was put on the
// clipboard instead (the page says so).
EM_JS(int, gzShareLink, (const char* url, const char* text), {
  const u = UTF8ToString(url);
  let t = UTF8ToString(text).trim();
  if (t.endsWith(u)) t = t.slice(0, -u.length).trim();
  const data = t ? { url: u, text: t } : { url: u };
  if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
    navigator.share(data).catch(e => console.info('gramzel: share ended:', e && e.name));
    return 1;
  }
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(u).catch(e => console.info('gramzel: no clipboard:', e && e.name));
  return 0;
});

EM_JS(int, gzOpenLink, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener');
  return 1;
});

EM_JS(char*, gzBrowserLanguage, (), {
  const lang = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  const n = lengthBytesUTF8(lang) + 1;
  const p = _malloc(n);
  stringToUTF8(lang, p, n);
  return p;
});

// Opens the file chooser (or the camera, `camera` set) and answers request `id` through
// gzPickAnswer with the chosen file written under /tmp, or none when the user backs out.
EM_JS(void, gzPick, (double id, int camera, const char* accept), {
  const input = document.createElement('input');
  input.type = 'file';
  const types = UTF8ToString(accept);
  if (types) input.accept = types;
  if (camera) input.setAttribute('capture', 'environment');
  input.style.display = 'none';
  document.body.appendChild(input);
  let answered = false;
  const answer = path => {
    if (answered) return;
    answered = true;
    input.remove();
    const p = path ? stringToNewUTF8(path) : 0;
    _gzPickAnswer(id, p);
    if (p) _free(p);
  };
  input.addEventListener('cancel', () => answer(null));
  input.addEventListener('change', () => {
    const f = input.files && input.files[0];
    if (!f) { answer(null); return; }
    f.arrayBuffer().then(buf => {
      const ext = (f.name.match(/\.[A-Za-z0-9]{1,5}$/) || ['.img'])[0].toLowerCase();
      const path = '/tmp/picked-' + id + ext;
      FS.writeFile(path, new Uint8Array(buf));
      answer(path);
    }, () => answer(null));
  });
  input.click();
});
// clang-format on

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool polish() {
    const AppServices* app = Services::current().app.get();
    return app && app->isPolish();
}

// The page's own objects live on its main thread; a share or a save may come from a worker thread
// (the threaded program's), which hands the call over and waits for it.
#if defined(__EMSCRIPTEN_PTHREADS__)
#define GZ_ON_PAGE(sig, fn, ...) emscripten_sync_run_in_main_runtime_thread(sig, fn, __VA_ARGS__)
#else
#define GZ_ON_PAGE(sig, fn, ...) fn(__VA_ARGS__)
#endif

void toast(const char* polishText, const char* otherText) {
    GZ_ON_PAGE(EM_FUNC_SIG_VI, gzToast, polish() ? polishText : otherText);
}

class BrowserShare : public Share {
public:
    bool shareFile(const std::string& path, const std::string& text) override {
        std::string name = baseName(path);
        if (GZ_ON_PAGE(EM_FUNC_SIG_IIII, gzShareFile, path.c_str(), name.c_str(), text.c_str())) {
            Log::line("Shared " + printable(path) + " through the browser");
            return true;
        }
        GZ_ON_PAGE(EM_FUNC_SIG_VII, gzDownload, path.c_str(), name.c_str());
        toast("Zapisano w Pobranych", "Saved to Downloads");
        Log::line("Shared " + printable(path) + " as a download (the browser shares no files)");
        return true;
    }
    bool shareLink(const std::string& url, const std::string& text) override {
        if (GZ_ON_PAGE(EM_FUNC_SIG_III, gzShareLink, url.c_str(), text.c_str())) return true;
        toast("Skopiowano adres aplikacji", "The app's address is copied");
        Log::line("Copied " + printable(url) + " (the browser shares nothing)");
        return true;
    }
};

class BrowserUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override { return GZ_ON_PAGE(EM_FUNC_SIG_II, gzOpenLink, url.c_str()) != 0; }
};

class BrowserCameraAndGalleryPlugin : public CameraAndGalleryPlugin {
public:
    BrowserCameraAndGalleryPlugin() { current = this; }
    ~BrowserCameraAndGalleryPlugin() override {
        if (current == this) current = nullptr;
    }
    void answer(uint64_t id, const char* path) {
        if (path) complete(id, std::string(path));
        else complete(id, std::nullopt, "The picture choice was closed");
    }
    static inline BrowserCameraAndGalleryPlugin* current = nullptr;

protected:
    Permission permissionFor(Kind) const override { return Permission::Granted; }
    // Whatever image type the app asks for, the chooser offers every kind the importer reads.
    void begin(const Request& request) override {
        const bool image = request.mimeType.empty() || request.mimeType.rfind("image/", 0) == 0;
        gzPick(static_cast<double>(request.id), request.kind == Kind::Camera, image ? "image/*" : "");
    }
};

}  // namespace

void showPageToast(const char* polishText, const char* otherText) { toast(polishText, otherText); }

extern "C" EMSCRIPTEN_KEEPALIVE void gzPickAnswer(double id, const char* path) {
    if (BrowserCameraAndGalleryPlugin::current)
        BrowserCameraAndGalleryPlugin::current->answer(static_cast<uint64_t>(id), path);
}

void useBrowserServices(Services& services) {
#if defined(__EMSCRIPTEN_PTHREADS__)
    // Files change on the writer's thread too; the copy to IndexedDB belongs to the page's thread.
    setFilesChangedHook([] { emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, gzPersistFiles); });
#else
    setFilesChangedHook([] { gzPersistFiles(); });
#endif
    services.share = std::make_unique<BrowserShare>();
    services.urls = std::make_unique<BrowserUrlOpener>();
    services.plugin = std::make_unique<BrowserCameraAndGalleryPlugin>();
    if (services.gallery) {
        services.gallery->onSaved = [](const std::string& path) {
            std::string name = baseName(path);
            GZ_ON_PAGE(EM_FUNC_SIG_VII, gzDownload, path.c_str(), name.c_str());
            Log::line("Offered " + printable(name) + " as a download");
        };
    }
    char* lang = gzBrowserLanguage();
    std::string code(lang);
    free(lang);
    std::replace(code.begin(), code.end(), '-', '_');
    code = AppServices::languageFromLocale(code);
    if (services.app && !code.empty()) services.app->setLanguage(code);
}

}  // namespace gz
