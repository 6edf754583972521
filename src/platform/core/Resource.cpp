/*
 * Moves resources through two owning lists: add() puts one in all(), destroy() marks it, runs its
 * payload hook and hands it to destroyed(), and reclaimDestroyed() deletes what waits there.
 * sweep() sends resources that are neither retained nor referenced down the same path.
 */
#include "platform/core/Resource.h"

#include <algorithm>
#include <cstring>

namespace gz {

std::vector<std::unique_ptr<Resource>>& Resources::all() {
    static std::vector<std::unique_ptr<Resource>> list;
    return list;
}

std::vector<std::unique_ptr<Resource>>& Resources::destroyed() {
    static std::vector<std::unique_ptr<Resource>> list;
    return list;
}

Resource::Resource() = default;

void Resource::destroy() {
    if (isDestroyed()) return;
    markDestroyed();
    onDestroyResource();
    Resources::remove(this);
}

void Resources::add(std::unique_ptr<Resource> r) { all().push_back(std::move(r)); }

void Resources::remove(Resource* r) {
    auto& list = all();
    // Newer resources are the likeliest to go first, so search from the back.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].get() == r) {
            destroyed().push_back(std::move(list[i]));
            // The last entry fills the gap, so list order is not kept. When i is already the last
            // slot, this moves an empty pointer onto itself and pop_back() drops it.
            list[i] = std::move(list.back());
            list.pop_back();
            return;
        }
    }
}

size_t Resources::sweep() {
    size_t freed = 0;
    for (bool again = true; again;) {
        again = false;
        // Candidates are collected first because destroy() reorders all() through remove(), which
        // would upset a loop still running over it.
        std::vector<Resource*> unused;
        for (auto& r : all())
            if (!r->retained && r->refCount() == 0) unused.push_back(r.get());
        for (Resource* r : unused) {
            r->destroy();
            ++freed;
            again = true;
        }
    }
    return freed;
}

size_t Resources::liveCount() { return all().size(); }

size_t Resources::liveCount(const char* typeName) {
    size_t n = 0;
    for (auto& r : all())
        if (std::strcmp(r->typeName(), typeName) == 0) ++n;
    return n;
}

void Resources::destroyAll() {
    while (!all().empty()) all().back()->destroy();
    reclaimDestroyed();
}

void Resources::reclaimDestroyed() {
    // Deleting one may release Refs that others hold (none by now: payloads went at destroy time).
    std::vector<std::unique_ptr<Resource>> doomed;
    // The swap leaves destroyed() empty before any destructor runs.
    doomed.swap(destroyed());
}

size_t Resources::destroyedWaiting() { return destroyed().size(); }

}  // namespace gz
