/*
 * Saves the Manager's state to one project file and restores it from there. A change only sets a
 * mark and a time; poll() waits for a quiet spell, then submit() builds a snapshot and hands it to
 * the writer. In the snapshot a JSON-like document names the pictures, which travel beside it as
 * strips of rows. PNGs already made are kept in encoded_ by picture version, so unchanged strips
 * are not encoded again. Loading goes the other way: unpack, check the version, decode the
 * pictures, and only then replace what the Manager holds.
 */
#include "store/ProjectStore.h"

#include <chrono>
#include <filesystem>
#include <set>

#include "platform/core/Log.h"
#include "platform/io/SceneLoader.h"
#include "platform/io/SceneWriter.h"
#include "platform/reflect/Data.h"
#include "platform/render/Font.h"
#include "platform/scene/Engine.h"
#include "platform/services/Files.h"
#include "platform/services/Services.h"
#include "store/Manager.h"

namespace gz {

namespace {

// --- document values ---

Data number(double v) {
    Data d;
    d.kind = Data::Kind::Number;
    d.number = v;
    return d;
}
// The value travels in a double, so whole numbers are exact only up to 2 to the power of 53; the
// flag marks it as whole.
Data integer(int64_t v) {
    Data d = number(static_cast<double>(v));
    d.integral = true;
    return d;
}
Data boolean(bool v) {
    Data d;
    d.kind = Data::Kind::Bool;
    d.boolean = v;
    return d;
}
Data text(const std::string& v) {
    Data d;
    d.kind = Data::Kind::String;
    d.text = v;
    return d;
}
Data floats(std::initializer_list<float> values) {
    Data d;
    d.kind = Data::Kind::Array;
    for (float v : values) d.items.push_back(number(v));
    return d;
}
Data object() {
    Data d;
    d.kind = Data::Kind::Object;
    return d;
}
Data array() {
    Data d;
    d.kind = Data::Kind::Array;
    return d;
}
// Appends without looking for the key, so putting the same key twice leaves two members in the
// object.
void put(Data& o, const std::string& key, Data value) { o.members.push_back({key, std::move(value)}); }

// The order of the components is part of the file format: the matching get() overloads of In read
// them back by position.
Data vec(const Vec2& v) { return floats({v.x, v.y}); }
Data vec(const Vec3& v) { return floats({v.x, v.y, v.z}); }
Data vec(const Quat& q) { return floats({q.x, q.y, q.z, q.w}); }
Data vec(const Color& c) { return floats({c.r, c.g, c.b, c.a}); }

// Reading: a missing or mistyped member keeps the record's default.
struct In {
    // May be null. An absent section such as "framing" gives an In without data, whose lookups
    // find nothing, so callers need no check of their own.
    const Data* d;
    const Data* at(const char* key) const { return d && d->isObject() ? d->find(key) : nullptr; }
    void get(const char* key, std::string& out) const {
        if (const Data* v = at(key); v && v->isString()) out = v->text;
    }
    void get(const char* key, float& out) const {
        if (const Data* v = at(key); v && v->isNumber()) out = static_cast<float>(v->number);
    }
    // The fraction is cut off, so 2.9 reads as 2.
    void get(const char* key, int32_t& out) const {
        if (const Data* v = at(key); v && v->isNumber()) out = static_cast<int32_t>(v->number);
    }
    // A negative number leaves the default, since an unsigned field cannot hold it.
    void get(const char* key, uint64_t& out) const {
        if (const Data* v = at(key); v && v->isNumber() && v->number >= 0) out = static_cast<uint64_t>(v->number);
    }
    void get(const char* key, bool& out) const {
        if (const Data* v = at(key); v && v->isBool()) out = v->boolean;
    }
    // All or nothing: the length and every item are checked before the first write, so on false
    // the output is untouched. The overloads below can therefore pass uninitialised arrays, and
    // apply() can pass a rect that already holds its fallback.
    bool list(const char* key, float* out, size_t n) const {
        const Data* v = at(key);
        if (!v || !v->isArray() || v->items.size() != n) return false;
        for (const Data& item : v->items)
            if (!item.isNumber()) return false;
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(v->items[i].number);
        return true;
    }
    void get(const char* key, Vec2& out) const {
        float f[2];
        if (list(key, f, 2)) out = {f[0], f[1]};
    }
    void get(const char* key, Vec3& out) const {
        float f[3];
        if (list(key, f, 3)) out = {f[0], f[1], f[2]};
    }
    void get(const char* key, Quat& out) const {
        float f[4];
        if (list(key, f, 4)) out = {f[0], f[1], f[2], f[3]};
    }
    void get(const char* key, Color& out) const {
        float f[4];
        if (list(key, f, 4)) out = {f[0], f[1], f[2], f[3]};
    }
};

// Pairs with formatFrom(). A new pixel format needs a name in both, or it is written as rgba8 and
// read back as such.
const char* formatName(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8: return "rgba8";
        case PixelFormat::RGB8: return "rgb8";
        case PixelFormat::A8: return "a8";
    }
    return "rgba8";
}
PixelFormat formatFrom(const std::string& name) {
    if (name == "rgb8") return PixelFormat::RGB8;
    if (name == "a8") return PixelFormat::A8;
    return PixelFormat::RGBA8;
}
const char* filterName(FilterMode f) {
    switch (f) {
        case FilterMode::Point: return "point";
        case FilterMode::Bilinear: return "bilinear";
        case FilterMode::Trilinear: return "trilinear";
    }
    return "bilinear";
}
// Reverse of filterName(). An unknown name falls back to bilinear instead of failing the load.
FilterMode filterFrom(const std::string& name) {
    if (name == "point") return FilterMode::Point;
    if (name == "trilinear") return FilterMode::Trilinear;
    return FilterMode::Bilinear;
}

// Up to 64 strips of 256 rows cover a height of 16384; taller pictures get taller strips, not more
// of them.
constexpr int kStripRows = 256;
constexpr int kMaxStrips = 64;
// Packs a version and a strip number into one key: version 5, strip 3 gives 5 * 64 + 3 = 323. Six
// bits hold the numbers 0 to 63, so kMaxStrips must not grow past 64 without a wider shift, or
// keys of neighbouring versions would collide.
uint64_t stripKey(uint64_t version, int strip) { return version << 6 | static_cast<uint64_t>(strip); }

// The pictures of one snapshot: each picture object once, however many records show it.
class PictureTable {
public:
    // Works on references. The encoded PNGs and last versions belong to the store and carry over
    // from one snapshot to the next, while the output list and the index belong to the snapshot
    // being built. The table must not outlive any of them.
    PictureTable(std::map<uint64_t, Bytes>& encoded, std::map<uint64_t, uint64_t>& lastVersions,
                 std::vector<ProjectPicture>& out, Data& index)
        : encoded_(encoded), lastVersions_(lastVersions), out_(out), index_(index) {}

    // The picture's section name, empty for none.
    std::string add(const Ref<Picture>& picture) {
        if (!picture) return {};
        // The early return also guards the version bookkeeping: a second pass over the same
        // picture would find lastVersions_ already moved forward by the first.
        if (auto it = sections_.find(picture->id()); it != sections_.end()) return it->second;
        const Picture& p = *picture;
        // Numbers follow the order in which pictures are first met, so a picture can have another
        // name in the next file. That is why reuse goes by version keys and not by section names.
        const std::string section = "picture/" + std::to_string(sections_.size() + 1);
        // In strips of rows, so the writer encodes a large picture on several threads at once.
        const int strips = std::clamp((p.height() + kStripRows - 1) / kStripRows, 1, kMaxStrips);
        // Rounded up so that the strips cover the full height. 600 rows make 3 strips of 200;
        // 20000 rows would need 79 strips, are held to 64, and get 313 rows each with a shorter
        // last one.
        const int rows = (p.height() + strips - 1) / strips;
        // A stroke changes a few rows: strips outside them keep the PNG of the last file.
        const uint64_t last = lastVersions_.count(picture->id()) ? lastVersions_[picture->id()] : 0;
        // Without an earlier version the whole picture counts as changed, so no strip is taken
        // from an older file.
        const PixelRect changed = last ? p.changedSince(last) : p.bounds();
        lastVersions_[picture->id()] = p.version();
        for (int k = 0; k < strips; ++k) {
            const int y0 = k * rows, height = std::min(rows, p.height() - y0);
            // A picture without rows still counts as one strip, but gets no entry.
            if (height <= 0) break;
            ProjectPicture entry;
            entry.section = section + "." + std::to_string(k) + ".png";
            entry.width = p.width();
            entry.height = height;
            entry.format = p.format();
            // A picture never applied has no version of its own to cache by.
            entry.version = p.version() == 0 ? 0 : stripKey(p.version(), k);
            // Tested in the picture's own coordinates. With strips of 200 rows, a change in rows
            // 210 to 250 touches strip 1 alone, and strips 0 and 2 can keep their PNGs.
            const bool untouched = changed.intersected({0, y0, p.width(), height}).empty();
            // An exact match on version and strip is tried first, then the PNG of the last saved
            // version if the change missed this strip. When both fail, the pixels go along for the
            // writer to encode.
            if (auto hit = encoded_.find(entry.version); entry.version != 0 && hit != encoded_.end()) {
                entry.png = hit->second;
            } else if (auto kept = encoded_.find(stripKey(last, k)); untouched && last && kept != encoded_.end()) {
                entry.png = kept->second;
                // Filed under the new version as well, because forgetUnused() drops the old key at
                // the end of this snapshot.
                encoded_[entry.version] = kept->second;
            } else {
                // Not copied: the picture's next write moves it to a copy of its own.
                entry.pixels = p.share();
                // Whole rows lie one after another, so an offset and a length into the shared
                // pixels describe the strip.
                entry.offset = p.rowBytes() * static_cast<size_t>(y0);
                entry.length = p.rowBytes() * static_cast<size_t>(height);
            }
            used_.insert(entry.version);
            out_.push_back(std::move(entry));
        }
        Data info = object();
        put(info, "format", text(formatName(p.format())));
        put(info, "filter", text(filterName(p.filter)));
        put(info, "repeat", boolean(p.wrap == WrapMode::Repeat));
        put(info, "linear", boolean(p.linear));
        put(info, "aniso", integer(p.anisoLevel));
        put(info, "mipmaps", boolean(p.mipmaps()));
        if (!p.name.empty()) put(info, "name", text(p.name));
        put(info, "width", integer(p.width()));
        put(info, "height", integer(p.height()));
        // The strip layout goes into the file, so apply() places the rows by what was written and
        // not by the present value of kStripRows.
        put(info, "strips", integer(strips));
        put(info, "rows", integer(rows));
        put(index_, section, std::move(info));
        sections_[picture->id()] = section;
        return section;
    }
    // PNGs of pictures no longer in the project need not be kept.
    void forgetUnused() {
        // Both loops step on through the iterator that erase() returns, as the erased one is no
        // longer valid.
        for (auto it = lastVersions_.begin(); it != lastVersions_.end();)
            it = sections_.count(it->first) ? std::next(it) : lastVersions_.erase(it);
        for (auto it = encoded_.begin(); it != encoded_.end();)
            it = used_.count(it->first) ? std::next(it) : encoded_.erase(it);
    }

private:
    std::map<uint64_t, Bytes>& encoded_;
    std::map<uint64_t, uint64_t>& lastVersions_;
    std::vector<ProjectPicture>& out_;
    Data& index_;
    // Picture id to section name for this snapshot; its size also supplies the next picture
    // number.
    std::map<uint64_t, std::string> sections_;
    // Keys of the strips placed in this snapshot, and so the ones whose PNGs stay in encoded_.
    std::set<uint64_t> used_;
};

using PictureName = std::function<std::string(const Ref<Picture>&)>;

// Needs a sprite with a picture; stickerData() checks both. The callback decides how a picture is
// named: by file section in a snapshot, by object id in a composition key.
Data spriteData(const Ref<Sprite>& sprite, const PictureName& pictures) {
    Data d = object();
    put(d, "picture", text(pictures(sprite->picture())));
    const Rect& r = sprite->rect();
    put(d, "rect", floats({r.x, r.y, r.width, r.height}));
    put(d, "pivot", vec(sprite->pivot()));
    put(d, "pixelsPerUnit", number(sprite->pixelsPerUnit()));
    return d;
}

// Feeds both the file and compositionKey(), so a member added here also makes keys differ when its
// value does. textFrom() has to read the same key names.
Data textData(const TextItemData& r) {
    Data d = object();
    put(d, "name", text(r.name));
    put(d, "position", vec(r.position));
    put(d, "rotation", vec(r.rotation));
    put(d, "scale", vec(r.scale));
    put(d, "size", vec(r.size));
    put(d, "text", text(r.text));
    put(d, "currentFont", text(r.currentFont));
    put(d, "currentColor", text(r.currentColor));
    put(d, "color", vec(r.color));
    // Only the path is stored; textFrom() loads the font again from there.
    if (r.font) put(d, "font", text(r.font->path()));
    put(d, "buttonScaleAndRotateTotalRotation", number(r.buttonScaleAndRotateTotalRotation));
    put(d, "opacity", number(r.opacity));
    put(d, "rotateScaleButtonScale", vec(r.rotateScaleButtonScale));
    put(d, "closeButtonScale", vec(r.closeButtonScale));
    return d;
}

Data stickerData(const StickerItemData& r, const PictureName& pictures) {
    Data d = object();
    put(d, "name", text(r.name));
    put(d, "textureName", text(r.textureName));
    put(d, "position", vec(r.position));
    put(d, "rotation", vec(r.rotation));
    put(d, "scale", vec(r.scale));
    put(d, "opacity", number(r.opacity));
    // A sprite brings its own picture, so the loose texture is written only when there is no
    // usable sprite. On loading, the sprite's picture fills the texture too.
    if (r.sprite && r.sprite->picture()) put(d, "sprite", spriteData(r.sprite, pictures));
    else if (r.texture) put(d, "texture", text(pictures(r.texture)));
    put(d, "changeColorEnable", boolean(r.changeColorEnable));
    put(d, "color", vec(r.color));
    put(d, "currentColor", text(r.currentColor));
    put(d, "buttonScaleAndRotateTotalRotation", number(r.buttonScaleAndRotateTotalRotation));
    put(d, "rotateButtonPosition", vec(r.rotateButtonPosition));
    // Key names are the file's spelling, and the loader looks for exactly this one. Changing it on
    // one side would drop the value to its default.
    put(d, "ratateScaleButtonRotation", vec(r.ratateScaleButtonRotation));
    put(d, "isSetStartScale", boolean(r.isSetStartScale));
    put(d, "rotateScaleButtonScale", vec(r.rotateScaleButtonScale));
    put(d, "flipButtonScale", vec(r.flipButtonScale));
    put(d, "duplicateButtonScale", vec(r.duplicateButtonScale));
    put(d, "closeButtonScale", vec(r.closeButtonScale));
    put(d, "flipped", boolean(r.flipped));
    return d;
}

Data usgData(const UsgItemData& r) {
    Data d = object();
    put(d, "position", vec(r.position));
    put(d, "rotation", vec(r.rotation));
    put(d, "scale", vec(r.scale));
    put(d, "opacity", number(r.opacity));
    put(d, "buttonScaleAndRotateTotalRotation", number(r.buttonScaleAndRotateTotalRotation));
    put(d, "rotateButtonPosition", vec(r.rotateButtonPosition));
    put(d, "ratateScaleButtonRotation", vec(r.ratateScaleButtonRotation));
    put(d, "rotateScaleButtonScale", vec(r.rotateScaleButtonScale));
    // A plain value: blend modes added later are stored and read back as they are.
    put(d, "filter", text(r.filter));
    put(d, "isSetStartScale", boolean(r.isSetStartScale));
    put(d, "closeButtonPositon", vec(r.closeButtonPositon));
    put(d, "closeButtonScale", vec(r.closeButtonScale));
    put(d, "color", vec(r.color));
    put(d, "currentColor", text(r.currentColor));
    return d;
}

// Starts from the record's own defaults, which stay for whatever the file lacks. The name can come
// back empty; apply() skips such a record.
TextItemRecord textFrom(const In& in) {
    auto r = std::make_shared<TextItemData>();
    in.get("name", r->name);
    in.get("position", r->position);
    in.get("rotation", r->rotation);
    in.get("scale", r->scale);
    in.get("size", r->size);
    in.get("text", r->text);
    in.get("currentFont", r->currentFont);
    in.get("currentColor", r->currentColor);
    in.get("color", r->color);
    std::string font;
    in.get("font", font);
    // Without a stored path the record keeps its default font.
    if (!font.empty()) r->font = Font::load(font);
    in.get("buttonScaleAndRotateTotalRotation", r->buttonScaleAndRotateTotalRotation);
    in.get("opacity", r->opacity);
    in.get("rotateScaleButtonScale", r->rotateScaleButtonScale);
    in.get("closeButtonScale", r->closeButtonScale);
    return r;
}

// Reads the keys usgData() writes. There is one such item at most, so it has no name to be filed
// under.
UsgItemRecord usgFrom(const In& in) {
    auto r = std::make_shared<UsgItemData>();
    in.get("position", r->position);
    in.get("rotation", r->rotation);
    in.get("scale", r->scale);
    in.get("opacity", r->opacity);
    in.get("buttonScaleAndRotateTotalRotation", r->buttonScaleAndRotateTotalRotation);
    in.get("rotateButtonPosition", r->rotateButtonPosition);
    in.get("ratateScaleButtonRotation", r->ratateScaleButtonRotation);
    in.get("rotateScaleButtonScale", r->rotateScaleButtonScale);
    in.get("filter", r->filter);
    in.get("isSetStartScale", r->isSetStartScale);
    in.get("closeButtonPositon", r->closeButtonPositon);
    in.get("closeButtonScale", r->closeButtonScale);
    in.get("color", r->color);
    in.get("currentColor", r->currentColor);
    return r;
}

// Time for the save delay. Only the difference between two calls is used, so the starting point
// does not matter. Without a running engine the steady clock serves, which does not jump when the
// system time is set.
double now() {
    if (Engine* engine = Engine::current()) return engine->time();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Joined without adding a separator, so one of the two parts has to bring it.
std::string ProjectStore::filePath() { return Services::current().files->persistentDataPath() + kFileName; }

// --- saving ---

void ProjectStore::changed() {
    dirty_ = true;
    // Each change restarts the wait, so a run of quick edits ends in one save after the last of
    // them.
    changedAt_ = now();
}

// Meant to be called again and again: it reports errors the writer has left and starts a save once
// one is due. The error check comes first, so failures are logged even while saving is disabled.
void ProjectStore::poll(Manager& manager) {
    // The same message twice in a row is logged once, so a failure that repeats with each save
    // does not fill the log.
    if (std::string error = writer_.takeError(); !error.empty() && error != lastError_) {
        Log::line("Couldn't save the project to " + filePath() + ": " + error);
        lastError_ = error;
    }
    if (!enabled || !dirty_ || now() - changedAt_ < kDebounceSeconds) return;
    submit(manager);
}

// With wait, a snapshot goes out even if nothing is marked as changed, and the call returns after
// the writer has flushed. Without wait, an unchanged store does nothing and a changed one skips
// the delay.
void ProjectStore::saveNow(Manager& manager, bool wait) {
    if (!enabled) return;
    if (dirty_ || wait) submit(manager);
    if (wait) writer_.flush();
}

void ProjectStore::submit(Manager& manager) {
    // Cleared before the snapshot is taken, so a mark set after this point counts for the next
    // save instead of being wiped.
    dirty_ = false;
    // The snapshot is built here, on the caller's thread, because it reads the live Manager; the
    // writer works from the finished copy.
    writer_.submit(snapshot(manager), filePath());
}

void ProjectStore::addContributor(const std::string& name, std::function<void()> contribute) {
    // A name stands for one contributor: adding it again replaces the old function, which would
    // otherwise run as well, and moves the name to the end of the order.
    removeContributor(name);
    contributors_.emplace_back(name, std::move(contribute));
}

// An unknown name does nothing. A contributor that captures an object has to be removed before
// that object goes, since each snapshot calls all that are left.
void ProjectStore::removeContributor(const std::string& name) {
    std::erase_if(contributors_, [&name](const auto& c) { return c.first == name; });
}

ProjectSnapshot ProjectStore::snapshot(Manager& m) {
    {
        // Contributors write into the store; that is not a change of its own to save again.
        Quiet quiet(*this);
        // Run before anything is read from the Manager, so what they write is part of this very
        // snapshot.
        for (size_t i = 0; i < contributors_.size(); ++i) contributors_[i].second();
    }
    // Picks up the PNGs the writer has finished since the last snapshot; this has to happen before
    // the table below looks for strips to reuse.
    for (auto& [version, png] : writer_.takeEncoded()) encoded_[version] = std::move(png);

    ProjectSnapshot out;
    Data doc = object();
    Data index = object();
    // The table fills out.pictures and index through references, so neither may be moved away
    // before the last add().
    PictureTable pictures(encoded_, lastVersions_, out.pictures, index);
    put(doc, "format", text("gramzel-project"));
    put(doc, "version", integer(ProjectFile::kVersion));

    Data scenes = object();
    put(scenes, "active", text(m.activeScene));
    put(scenes, "previous", text(m.previousScene));
    put(scenes, "remembered", text(m.rememberedScene));
    put(scenes, "resume", text(m.resumeScene));
    put(doc, "scenes", std::move(scenes));

    Data slots = object();
    // An empty slot is left out, and apply() reads a missing name as no picture.
    auto slot = [&](const char* name, const Ref<Picture>& p) {
        if (p) put(slots, name, text(pictures.add(p)));
    };
    slot("cameraCaptureTexture", m.cameraCaptureTexture);
    slot("croppedAdjustTexture", m.croppedAdjustTexture);
    slot("usgImageTexture", m.usgImageTexture);
    slot("basePixels", m.basePixels);
    slot("shadowMaskPixels", m.shadowMaskPixels);
    slot("framingPhoto", m.framingPhoto);
    put(doc, "slots", std::move(slots));

    Data texts = array();
    // The map's key is not stored. Loading files each item under its own name again, so key and
    // name have to agree.
    for (const auto& [key, r] : m.textItems)
        if (r) texts.items.push_back(textData(*r));
    put(doc, "textItems", std::move(texts));
    Data stickers = array();
    const PictureName inFile = [&pictures](const Ref<Picture>& p) { return pictures.add(p); };
    for (const auto& [key, r] : m.stickerItems)
        if (r) stickers.items.push_back(stickerData(*r, inFile));
    put(doc, "stickerItems", std::move(stickers));
    // Left out when there is none; apply() then resets the pointer to null.
    if (m.usgItemData) put(doc, "usgItemData", usgData(*m.usgItemData));
    Data menus = object();
    for (const auto& [name, state] : m.stickerMenuStates) put(menus, name, vec(state));
    put(doc, "stickerMenuStates", std::move(menus));
    put(doc, "usgTemplate", text(m.usgTemplate));
    put(doc, "stickerCounter", integer(m.stickerCounter));

    Data framing = object();
    put(framing, "kept", boolean(m.framing.kept));
    put(framing, "photoPosition", vec(m.framing.photoPosition));
    put(framing, "photoScale", vec(m.framing.photoScale));
    put(framing, "adjustType", integer(m.framing.adjustType));
    put(doc, "framing", std::move(framing));
    Data cut = object();
    put(cut, "kept", boolean(m.cut.kept));
    put(cut, "share", floats({m.cut.sx, m.cut.sy, m.cut.ox, m.cut.oy}));
    // The capture gets another version when it is decoded again, so the number itself would mean
    // nothing later. The file keeps only whether the cut matched the capture, and apply() turns a
    // yes into the new version.
    put(cut, "fromCapture", boolean(m.cut.kept && m.cameraCaptureTexture &&
                                    m.cameraCaptureTexture->version() == m.cut.captureVersion));
    put(doc, "cut", std::move(cut));

    // Moved only now, after the slots and stickers have added their pictures to it.
    put(doc, "pictures", std::move(index));
    // Has to follow the last add(), since a picture counts as unused if this snapshot did not name
    // it. PNGs still being encoded are not affected: they reach encoded_ in a later snapshot.
    pictures.forgetUnused();
    // Turned into text by the writer: it takes a while for twenty items.
    out.documentData = std::move(doc);
    return out;
}

// Text that is equal for equal compositions: items, main picture and template. Pictures count by
// object id, so new pixels in the same picture object leave the key as it was. Scenes, menu
// states, framing and cut are not part of it.
std::string ProjectStore::compositionKey(const Manager& m) {
    const PictureName byIdentity = [](const Ref<Picture>& p) { return p ? std::to_string(p->id()) : std::string(); };
    Data doc = array();
    for (const auto& [key, r] : m.textItems)
        if (r) doc.items.push_back(textData(*r));
    for (const auto& [key, r] : m.stickerItems)
        if (r) doc.items.push_back(stickerData(*r, byIdentity));
    if (m.usgItemData) doc.items.push_back(usgData(*m.usgItemData));
    doc.items.push_back(text(byIdentity(m.usgImageTexture)));
    doc.items.push_back(text(m.usgTemplate));
    return SceneWriter::toText(doc);
}

// --- loading ---

void ProjectStore::setAside(const std::string& path, const std::string& suffix) {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed rename ends in a log line and
    // the app still starts. An earlier file kept under the same name is replaced.
    std::filesystem::rename(path, path + suffix, ec);
    if (ec) Log::line("Couldn't keep the old project file as " + path + suffix + ": " + ec.message());
    else Log::line("The old project file is kept as " + path + suffix);
}

// False tells the caller to go on with a new project. A file that cannot be read at all stays
// where it is; one whose content is unusable is renamed, so the next save does not overwrite it.
bool ProjectStore::load(Manager& manager) {
    const std::string path = filePath();
    Files& files = *Services::current().files;
    if (!files.exists(path)) {
        Log::line("No saved project; starting a new one");
        return false;
    }
    Result<std::vector<uint8_t>> bytes = files.readAllBytes(path);
    if (!bytes) {
        Log::line("Couldn't read the project from " + path + ": " + bytes.reason() + "; starting a new one");
        return false;
    }
    Result<ProjectFile::Unpacked> file = ProjectFile::unpack(bytes.value());
    if (!file) {
        Log::line("Couldn't read the project from " + path + ": " + file.reason() + "; starting a new one");
        setAside(path, ".damaged");
        return false;
    }
    // Checked before the document is looked at. A file from a newer app, say version 9, is kept
    // with ".v9" added to its name.
    if (file->version < ProjectFile::kOldestRead || file->version > ProjectFile::kVersion) {
        Log::line("The project in " + path + " has format version " + std::to_string(file->version) +
                  ", this app reads " + std::to_string(ProjectFile::kOldestRead) + " to " +
                  std::to_string(ProjectFile::kVersion) + "; starting a new one");
        setAside(path, ".v" + std::to_string(file->version));
        return false;
    }
    std::string error;
    if (!apply(manager, file.value(), error)) {
        Log::line("Couldn't read the project from " + path + ": " + error + "; starting a new one");
        setAside(path, ".damaged");
        return false;
    }
    Log::line("Project restored from " + path);
    return true;
}

// Works in two halves: everything that can fail comes first, then the Manager is cleared and
// filled. On false, error holds the reason and the Manager is unchanged.
bool ProjectStore::apply(Manager& m, const ProjectFile::Unpacked& file, std::string& error) {
    auto docBytes = file.sections.find(ProjectFile::kDocumentSection);
    if (docBytes == file.sections.end()) {
        error = "no project document";
        return false;
    }
    Data doc;
    if (!SceneLoader::parse(std::string(docBytes->second.begin(), docBytes->second.end()), doc, error)) return false;
    if (!doc.isObject()) {
        error = "the project document is not an object";
        return false;
    }
    // In only points at the document, so doc has to live as long as root and the readers taken
    // from it.
    const In root{&doc};
    const Data* index = root.at("pictures");

    // Every picture is decoded before the store changes, so a broken one leaves it as it was.
    std::map<std::string, Ref<Picture>> decoded;
    if (index && index->isObject()) {
        for (const auto& [section, infoData] : index->members) {
            const In info{&infoData};
            std::string format, filter, name;
            info.get("format", format);
            info.get("filter", filter);
            info.get("name", name);
            // Zero means not given: a size missing from the index fails the check below instead of
            // producing an empty picture.
            int32_t width = 0, height = 0, strips = 0, rows = 0;
            info.get("width", width);
            info.get("height", height);
            info.get("strips", strips);
            info.get("rows", rows);
            // The first format kept each picture whole, in the section the index names.
            std::string whole = section;
            if (file.version == 1) {
                auto bytes = file.sections.find(section);
                std::string why;
                Ref<Picture> probe =
                    bytes == file.sections.end() ? Ref<Picture>() : Picture::decodePngAs(bytes->second, formatFrom(format), &why);
                if (!probe) {
                    error = "the picture " + section + " cannot be read" + (why.empty() ? "" : ": " + why);
                    return false;
                }
                // For this format the decoded picture's own size replaces the one in the index.
                // The loop below then decodes the section again, as a single strip.
                width = probe->width(), height = probe->height(), strips = 1, rows = height;
                probe->destroy();
            } else {
                // An empty name makes the loop below build one section name per strip.
                whole.clear();
            }
            // Guards the allocation and the copy below. Too few rows for the height would leave
            // the bottom unfilled, and the area may reach 2 to the power of 28 pixels, so 16384 by
            // 16384 just passes. Both products are taken in 64 bits because they can overflow an
            // int.
            if (width <= 0 || height <= 0 || strips <= 0 || strips > kMaxStrips || rows <= 0 ||
                static_cast<int64_t>(rows) * strips < height || static_cast<int64_t>(width) * height > (1 << 28)) {
                error = "the picture " + section + " has no sensible size";
                return false;
            }
            Ref<Picture> p = Picture::create(width, height, formatFrom(format));
            std::vector<Bytes> stripBytes;
            for (int k = 0; k < strips; ++k) {
                const int y0 = k * rows, h = std::min(rows, height - y0);
                // The index may count more strips than the height needs; those past the end are
                // not looked for.
                if (h <= 0) break;
                const std::string stripName = whole.empty() ? section + "." + std::to_string(k) + ".png" : whole;
                // A PNG begins with the byte 0x89, so a leading '=' cannot be mistaken for picture
                // data. Such a name is followed one step only.
                auto bytes = file.sections.find(stripName);
                // A strip with the same pixels as an earlier one names it.
                if (bytes != file.sections.end() && !bytes->second.empty() && bytes->second[0] == '=')
                    bytes = file.sections.find(std::string(bytes->second.begin() + 1, bytes->second.end()));
                if (bytes == file.sections.end()) {
                    error = "the picture " + stripName + " is missing";
                    return false;
                }
                std::string why;
                Ref<Picture> strip = Picture::decodePngAs(bytes->second, p->format(), &why);
                // The copy below relies on this: a strip of another size would run past its rows
                // or leave some unfilled.
                if (!strip || strip->width() != width || strip->height() != h) {
                    error = "the picture " + stripName + " cannot be decoded" + (why.empty() ? "" : ": " + why);
                    return false;
                }
                // Strip k starts k * rows rows down, so with strips of 200 rows, strip 2 is copied
                // in from row 400. Both pictures have the same width and format, so their rows
                // line up byte for byte.
                std::copy(strip->raw().begin(), strip->raw().end(),
                          p->rawMutable().begin() + static_cast<std::ptrdiff_t>(p->rowBytes() * y0));
                strip->destroy();
                // For a strip that only names another, this is the PNG it points to, not the name.
                stripBytes.push_back(std::make_shared<const std::vector<uint8_t>>(bytes->second));
            }
            bool repeat = false, linear = false;
            int32_t aniso = 1;
            info.get("repeat", repeat);
            info.get("linear", linear);
            info.get("aniso", aniso);
            p->filter = filterFrom(filter);
            p->wrap = repeat ? WrapMode::Repeat : WrapMode::Clamp;
            p->linear = linear;
            p->anisoLevel = aniso;
            p->name = name;
            // Has to come before the strips are filed in encoded_, since their keys use the
            // version the picture has from here on.
            p->apply();
            decoded[section] = p;
            // The next file need not encode what it just read.
            for (size_t k = 0; k < stripBytes.size(); ++k)
                encoded_[stripKey(p->version(), static_cast<int>(k))] = stripBytes[k];
        }
    }
    // A missing or unknown name gives no picture. Records with the same name get the same object,
    // so a shared picture stays shared and is saved once again next time.
    auto picture = [&](const In& in, const char* key) -> Ref<Picture> {
        std::string section;
        in.get(key, section);
        auto it = decoded.find(section);
        return it == decoded.end() ? Ref<Picture>() : it->second;
    };

    // From here on nothing returns false. Clearing first matters because readers leave a field
    // alone when the file lacks it, and the old project's value would otherwise remain.
    m.clearDataForNewProject();
    m.clearShadowMaskPixels();
    const In scenes{root.at("scenes")};
    scenes.get("active", m.activeScene);
    scenes.get("previous", m.previousScene);
    scenes.get("remembered", m.rememberedScene);
    scenes.get("resume", m.resumeScene);

    const In slots{root.at("slots")};
    m.cameraCaptureTexture = picture(slots, "cameraCaptureTexture");
    m.croppedAdjustTexture = picture(slots, "croppedAdjustTexture");
    m.usgImageTexture = picture(slots, "usgImageTexture");
    m.basePixels = picture(slots, "basePixels");
    m.shadowMaskPixels = picture(slots, "shadowMaskPixels");
    m.framingPhoto = picture(slots, "framingPhoto");

    if (const Data* texts = root.at("textItems"); texts && texts->isArray())
        for (const Data& item : texts->items) {
            TextItemRecord r = textFrom(In{&item});
            // Items without a name cannot be filed and are dropped; of two with the same name, the
            // later one wins.
            if (!r->name.empty()) m.textItems[r->name] = r;
        }
    if (const Data* stickers = root.at("stickerItems"); stickers && stickers->isArray())
        for (const Data& item : stickers->items) {
            const In in{&item};
            auto r = std::make_shared<StickerItemData>();
            in.get("name", r->name);
            in.get("textureName", r->textureName);
            in.get("position", r->position);
            in.get("rotation", r->rotation);
            in.get("scale", r->scale);
            in.get("opacity", r->opacity);
            if (const Data* s = in.at("sprite"); s && s->isObject()) {
                const In sprite{s};
                if (Ref<Picture> p = picture(sprite, "picture")) {
                    // Preset to the whole picture, which stays if the file has no valid rect; the
                    // pivot likewise starts at the centre.
                    float rect[4] = {0, 0, static_cast<float>(p->width()), static_cast<float>(p->height())};
                    sprite.list("rect", rect, 4);
                    Vec2 pivot{0.5f, 0.5f};
                    float ppu = 100;
                    sprite.get("pivot", pivot);
                    sprite.get("pixelsPerUnit", ppu);
                    r->sprite = Sprite::create(p, {rect[0], rect[1], rect[2], rect[3]}, pivot, ppu);
                    r->texture = p;
                }
            } else {
                r->texture = picture(in, "texture");
            }
            in.get("changeColorEnable", r->changeColorEnable);
            in.get("color", r->color);
            in.get("currentColor", r->currentColor);
            in.get("buttonScaleAndRotateTotalRotation", r->buttonScaleAndRotateTotalRotation);
            in.get("rotateButtonPosition", r->rotateButtonPosition);
            in.get("ratateScaleButtonRotation", r->ratateScaleButtonRotation);
            in.get("isSetStartScale", r->isSetStartScale);
            in.get("rotateScaleButtonScale", r->rotateScaleButtonScale);
            in.get("flipButtonScale", r->flipButtonScale);
            in.get("duplicateButtonScale", r->duplicateButtonScale);
            in.get("closeButtonScale", r->closeButtonScale);
            in.get("flipped", r->flipped);
            if (!r->name.empty()) m.stickerItems[r->name] = r;
        }
    if (const Data* usg = root.at("usgItemData"); usg && usg->isObject()) m.usgItemData = usgFrom(In{usg});
    else m.usgItemData = nullptr;
    if (const Data* menus = root.at("stickerMenuStates"); menus && menus->isObject())
        for (const auto& member : menus->members) {
            // A plain reference, not a structured binding: lambdas may not capture those everywhere.
            const auto& state = member.second;
            // A state that is not a list of three numbers is stored as three zeros.
            float v[3] = {0, 0, 0};
            // list() looks its values up by key, while this array stands alone, so it is wrapped
            // in a small object under the key "state".
            const Data holder = [&] {
                Data d = object();
                put(d, "state", state);
                return d;
            }();
            In{&holder}.list("state", v, 3);
            m.stickerMenuStates[member.first] = {v[0], v[1], v[2]};
        }
    root.get("usgTemplate", m.usgTemplate);
    // With 5 in this run and 12 in the file, counting goes on from 12; with 20 in this run it
    // stays at 20.
    int32_t counter = 0;
    root.get("stickerCounter", counter);
    // Names must stay unique in this run too.
    m.stickerCounter = std::max(m.stickerCounter, counter);

    const In framing{root.at("framing")};
    framing.get("kept", m.framing.kept);
    framing.get("photoPosition", m.framing.photoPosition);
    framing.get("photoScale", m.framing.photoScale);
    framing.get("adjustType", m.framing.adjustType);
    const In cut{root.at("cut")};
    cut.get("kept", m.cut.kept);
    // Can stay uninitialised, as it is read only when all four values were filled in. Their order
    // is the one snapshot() writes: sx, sy, ox, oy.
    float share[4];
    if (cut.list("share", share, 4)) m.cut.sx = share[0], m.cut.sy = share[1], m.cut.ox = share[2], m.cut.oy = share[3];
    bool fromCapture = false;
    cut.get("fromCapture", fromCapture);
    // Takes the version the capture got in this run, so the comparison in snapshot() holds again.
    // Zero marks a cut that does not belong to the capture.
    m.cut.captureVersion = fromCapture && m.cameraCaptureTexture ? m.cameraCaptureTexture->version() : 0;

    // What was just read is what the file holds.
    dirty_ = false;
    return true;
}

}  // namespace gz
