#pragma once
// The project on disk: the store's project (scene names, every item table, the template, the
// picture slots, the framing photo and frame, the cut, the mask, the photo's tint) kept in one file
// of the data folder, so that quitting, a crash or a killed app never loses the work.
//
// Whatever changes the project says so (`changed()`); a moment later (`kDebounceSeconds`, counted
// in frames' time) the main thread takes a snapshot, which copies only pictures changed since the
// last file (the others' PNGs are reused), and the writer encodes and replaces the file on its own
// thread. Components that keep state of their own until they leave (the workspace's items) register
// a contributor that writes it into the store just before each snapshot.
//
// At start the file is read back into the store. A missing file starts a fresh project; an older,
// newer or damaged one gives a log line and a fresh project, the file kept beside it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/ProjectFile.h"

namespace gz {

class Manager;

class ProjectStore {
public:
    static constexpr const char* kFileName = "/GramzelProject.gzp";
    static constexpr double kDebounceSeconds = 0.4;

    // Off until the app (or a test) turns it on: a store without it lives in memory only.
    bool enabled = false;

    static std::string filePath();

    // --- saving ---
    void changed();
    // While it lives, writes into the store do not count as changes (reading state back from a
    // screen's items writes their records again).
    class Quiet {
    public:
        explicit Quiet(ProjectStore& store) : store_(store), dirty_(store.dirty_), at_(store.changedAt_) {}
        ~Quiet() {
            store_.dirty_ = dirty_;
            store_.changedAt_ = at_;
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ProjectStore& store_;
        bool dirty_;
        double at_;
    };
    // Called between frames: writes a snapshot once changes have rested for the debounce time.
    void poll(Manager& manager);
    // Submits a snapshot now (when enabled); with `wait`, returns after it is on disk.
    void saveNow(Manager& manager, bool wait);
    bool pending() const { return dirty_; }
    ProjectSnapshot snapshot(Manager& manager);
    ProjectWriter& writer() { return writer_; }
    // The composition's items, photo and template as text: equal texts, the same composition.
    static std::string compositionKey(const Manager& manager);

    // Run, in the order added, before every snapshot; one per name (a screen's next visit replaces
    // its last one).
    void addContributor(const std::string& name, std::function<void()> contribute);
    void removeContributor(const std::string& name);

    // --- loading ---
    // Replaces the store's project by the file's. False (with a line, the file set aside when it
    // could not be used) when the project stays fresh.
    bool load(Manager& manager);
    // Reads a project document and its sections into the store (tests and load()).
    bool apply(Manager& manager, const ProjectFile::Unpacked& file, std::string& error);

private:
    void submit(Manager& manager);
    void setAside(const std::string& path, const std::string& suffix);

    ProjectWriter writer_;
    bool dirty_ = false;
    double changedAt_ = 0;
    std::map<uint64_t, Bytes> encoded_;          // PNGs of picture strips, by version and strip
    std::map<uint64_t, uint64_t> lastVersions_;  // picture id: its version in the last snapshot
    std::vector<std::pair<std::string, std::function<void()>>> contributors_;
    std::string lastError_;
};

}  // namespace gz
