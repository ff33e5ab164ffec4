/*
 * An object starts with one reference; autorelease() hands that one to the pool without raising
 * the count, and drain() drops it.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace plat {

Ref::~Ref() = default;

void Ref::retain() { ++m_refCount; }

void Ref::release() {
    assert(m_refCount > 0 && "release of a dead object");
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> pending;
    // Emptied first because a release may run a destructor that autoreleases more, which would
    // grow the vector being walked.
    pending.swap(m_objects);
    for (Ref* object : pending) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace plat
