#pragma once
// Reference-counted engine objects and the per-frame autorelease pool.
// Main loop thread only: retain/release are not atomic, as in the engine the system runs on.
#include <cstddef>
#include <vector>

#include "engine/base/Export.h"

namespace plat {

class PLAZA_EXPORT Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Hands one reference to the autorelease pool, dropped when the pool drains (end of frame).
    Ref* autorelease();
    unsigned refCount() const { return m_refCount; }

private:
    unsigned m_refCount = 1;
};

// Objects given up with autorelease(); drained once per frame by the director.
class PLAZA_EXPORT AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    // Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    size_t size() const { return m_objects.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

// Retains `next`, releases the previous value: the usual setter of an owning Ref* member.
template <typename T>
void assignRetained(T*& slot, T* next) {
    if (slot == next) return;
    if (next) next->retain();
    if (slot) slot->release();
    slot = next;
}

}  // namespace plat
