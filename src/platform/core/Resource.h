#pragma once
// Loaded resources (pictures, sprites, materials, fonts) and the resource sweep.
//
// The registry owns every live resource. A resource dies in one of two ways: `destroy()` frees its
// payload at once (every Ref turns into none), or the sweep does so when no Ref reaches it and no
// retention flag holds it. Either way the object itself stays until the end of the frame, as nodes
// and components do, so a plain pointer or reference held across a call that destroys it stays
// safe to read until then. The sweep repeats until nothing more can be freed, because freeing a sprite can
// release the last reference to its picture.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace gz {

class Resource : public Object {
public:
    // Retention flags keep a resource from the sweep (assets loaded from files, engine defaults).
    bool retained = false;
    const char* typeName() const override { return "Resource"; }
    // Frees the payload at once; every reference reads none from now on; the object goes at the
    // end of the frame.
    void destroy();

protected:
    Resource();
    // Called once, just before the memory goes; frees heavy payloads.
    virtual void onDestroyResource() {}
};

class Resources {
public:
    // Creates a resource owned by the registry and returns a reference to it.
    template <class T, class... Args>
    static Ref<T> create(Args&&... args) {
        auto* raw = new T(std::forward<Args>(args)...);
        Ref<T> ref(raw);
        add(std::unique_ptr<Resource>(raw));
        return ref;
    }
    // Frees every resource that nothing references and nothing retains; returns how many went.
    static size_t sweep();
    static size_t liveCount();
    // Number of live resources of one kind (by typeName), for tests and benchmarks.
    static size_t liveCount(const char* typeName);
    // Visits every live resource of type T.
    template <class T, class F>
    static void forEach(F&& f) {
        for (auto& r : all())
            if (auto* t = dynamic_cast<T*>(r.get()); t && !t->isDestroyed()) f(*t);
    }
    // Destroys everything (test helper and shutdown), objects included.
    static void destroyAll();
    // Deletes the objects of destroyed resources (the engine, at the end of each frame).
    static void reclaimDestroyed();
    static size_t destroyedWaiting();

private:
    friend class Resource;
    static void add(std::unique_ptr<Resource> r);
    static void remove(Resource* r);
    static std::vector<std::unique_ptr<Resource>>& all();
    static std::vector<std::unique_ptr<Resource>>& destroyed();
};

}  // namespace gz
