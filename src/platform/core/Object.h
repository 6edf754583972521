#pragma once
// Object identity and references that read as none once their object is destroyed.
//
// Every engine object (node, component, picture, sprite, material, font) owns a small control block.
// A Ref<T> points at the block, never at the object: when the object is destroyed the block forgets
// it and every Ref reads none. The block also counts the Refs held to it; the resource sweep frees
// resources that no Ref reaches. All of this runs on the main thread only, so the count is plain.

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace gz {

class Object;

struct ControlBlock {
    Object* object = nullptr;  // none once destroyed
    uint32_t refs = 0;         // Refs held to this block
    bool objectAlive = true;   // the object itself still holds the block
    // Out of line: where a caller still holds another Ref to the block, the compiler cannot see that
    // the count stays above zero and would warn about a use after the delete it cannot rule out.
    void release();
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t id() const { return id_; }
    // Marked for destruction: references already read none, look-ups skip it.
    bool isDestroyed() const { return block_->object == nullptr; }
    ControlBlock* controlBlock() const { return block_; }
    // How many Refs point at this object (the resource sweep frees resources with none).
    uint32_t refCount() const { return block_->refs; }
    virtual const char* typeName() const { return "Object"; }

protected:
    // Turns every reference into none at once; the memory is reclaimed by the owner.
    void markDestroyed() { block_->object = nullptr; }

private:
    uint64_t id_;
    ControlBlock* block_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : block_(object ? object->controlBlock() : nullptr) { retain(); }
    Ref(const Ref& o) : block_(o.block_) { retain(); }
    Ref(Ref&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : block_(o.controlBlock()) { retain(); }
    ~Ref() { drop(); }
    Ref& operator=(const Ref& o) {
        if (block_ != o.block_) {
            ControlBlock* b = o.block_;
            if (b) ++b->refs;
            drop();
            block_ = b;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            drop();
            block_ = std::exchange(o.block_, nullptr);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        drop();
        return *this;
    }

    T* get() const { return block_ && block_->object ? static_cast<T*>(block_->object) : nullptr; }
    // Reaching through an empty or destroyed reference is a fault in the caller: test `if (ref)` first.
    T* operator->() const {
        assert(get() && "-> through an empty Ref");
        return get();
    }
    T& operator*() const {
        assert(get() && "* through an empty Ref");
        return *get();
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator!=(const Ref& o) const { return get() != o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator!=(const T* p) const { return get() != p; }
    ControlBlock* controlBlock() const { return block_; }

    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    void retain() {
        if (block_) ++block_->refs;
    }
    void drop() {
        if (block_) std::exchange(block_, nullptr)->release();
    }
    ControlBlock* block_ = nullptr;
};

}  // namespace gz
