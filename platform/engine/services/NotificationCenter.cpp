/*
 * Keeps a list of observers and calls those matching a posted name synchronously. A post works on
 * a snapshot of shared entries, and removal marks an entry as well as erasing it, so handlers may
 * change the list or post again. Each post is also logged with its depth and the number of
 * observers called. Targets are not retained, so each must be removed before it is destroyed.
 */
#include "engine/services/NotificationCenter.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <typeinfo>

#include "engine/base/Log.h"

namespace plat {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter;
    return instance;
}

void NotificationCenter::checkThread(const char* function) {
    const std::thread::id current = std::this_thread::get_id();
    // A default id means no thread yet: the first checked call claims the centre for its thread.
    if (m_thread == std::thread::id()) m_thread = current;
    assertLog(m_thread == current, "engine/NotificationCenter", function, "called off the main loop thread");
}

bool NotificationCenter::addObserver(Ref* target, SEL_Notify selector, const std::string& name, Ref* object) {
    checkThread("addObserver");
    if (!target || !selector) return false;
    // Target and name alone form the key. A second registration with another selector or object is
    // refused, and the first stays as it was.
    if (isObserving(target, name)) return false;
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->selector = selector;
    observer->name = name;
    observer->object = object;
    m_observers.push_back(observer);
    return true;
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    checkThread("removeObserver");
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](const std::shared_ptr<Observer>& o) {
        return o->target == target && o->name == name;
    });
    if (it == m_observers.end()) return;
    (*it)->removed = true;  // a running post skips it from now on
    m_observers.erase(it);
}

int NotificationCenter::removeAllObservers(Ref* target) {
    checkThread("removeAllObservers");
    int removed = 0;
    auto it = m_observers.begin();
    while (it != m_observers.end()) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            // erase returns the entry after the removed one, so the iterator must not be advanced
            // as well.
            it = m_observers.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

int NotificationCenter::postNotification(const std::string& name, Ref* object) {
    checkThread("postNotification");
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& observer : m_observers) {
        if (observer->name == name) snapshot.push_back(observer);
    }
    // Trimmed only at depth 0, because outer posts still hold indexes into the log. At 8192
    // records the oldest 4096 go.
    if (m_depth == 0 && m_postLog.size() >= postLogLimit()) {
        m_postLog.erase(m_postLog.begin(), m_postLog.begin() + static_cast<std::ptrdiff_t>(postLogLimit() / 2));
    }
    // An index, not a reference: nested posts append to the log and may move its storage. The
    // generation detects a clear, after which the same index could belong to a different post.
    const size_t record = m_postLog.size();
    const unsigned long generation = m_logGeneration;
    m_postLog.push_back(PostRecord{name, className(object), m_depth, 0});

    ++m_depth;
    int called = 0;
    for (const auto& observer : snapshot) {
        if (observer->removed) continue;
        // The object filters only when both sides name one: an observer of A misses a post of B
        // but gets a post without an object.
        if (observer->object && object && observer->object != object) continue;
        (observer->target->*(observer->selector))(object);
        ++called;
    }
    --m_depth;
    // The log may have been cleared from inside a handler.
    if (generation == m_logGeneration && record < m_postLog.size()) m_postLog[record].observersCalled = called;
    return called;
}

int NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<int>(std::count_if(m_observers.begin(), m_observers.end(),
                                          [&](const std::shared_ptr<Observer>& o) { return o->name == name; }));
}

bool NotificationCenter::isObserving(const Ref* target, const std::string& name) const {
    return std::any_of(m_observers.begin(), m_observers.end(), [&](const std::shared_ptr<Observer>& o) {
        return o->target == target && o->name == name;
    });
}

void NotificationCenter::reset() {
    // A post in progress skips whatever is flagged here. m_depth is left alone, since that post
    // still lowers it on its way out.
    for (const auto& observer : m_observers) observer->removed = true;
    m_observers.clear();
    clearPostLog();
}

std::string NotificationCenter::className(const Ref* object) {
    if (!object) return std::string();
    const char* mangled = typeid(*object).name();
    int status = 0;
    // The demangled text is allocated with malloc and belongs to the caller, hence std::free,
    // which accepts null. If demangling fails, the mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace plat
