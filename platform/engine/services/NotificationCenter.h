#pragma once
// The synchronous notification centre. Main loop thread only.
//
// postNotification calls, on the calling thread and before it returns, every observer of the
// name in registration order, over the observer list as it stood when the post began:
// observers added during the post do not get it, observers removed during the post are
// skipped. An observer registered with an object gets only posts of that object (or posts
// without one); an observer without an object gets every post of the name. Posts may nest.
// A call from another thread than the one that first used the centre is a fault of the caller
// and is written to the assertion log.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Export.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace plat {

class PLAZA_EXPORT NotificationCenter {
public:
    // One delivered post, for tests: the name, the dynamic class of the object ("" without
    // one) and the nesting depth (0 for a post made outside any delivery).
    struct PostRecord {
        std::string name;
        std::string objectClass;
        int depth = 0;
        int observersCalled = 0;
    };

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter* getInstance();

    // The target is not retained. A target already registered for the name is not added again
    // (returns false then).
    bool addObserver(Ref* target, SEL_Notify selector, const std::string& name, Ref* object = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    // Removes every registration of the target; returns how many there were.
    int removeAllObservers(Ref* target);
    // Returns the number of observers called.
    int postNotification(const std::string& name, Ref* object = nullptr);

    int observerCount(const std::string& name) const;
    // Every observer of every name.
    int observerCount() const { return static_cast<int>(m_observers.size()); }
    bool isObserving(const Ref* target, const std::string& name) const;
    // The most recent posts (at most postLogLimit(); a long run drops its oldest half when full,
    // between two top-level posts).
    const std::vector<PostRecord>& postLog() const { return m_postLog; }
    static constexpr size_t postLogLimit() { return 8192; }
    void clearPostLog() {
        m_postLog.clear();
        ++m_logGeneration;
    }
    int depth() const { return m_depth; }
    // Drops every observer and the post log.
    void reset();

    // The readable dynamic class name of an object ("" for null), as the post log writes it.
    static std::string className(const Ref* object);

private:
    void checkThread(const char* function);

    struct Observer {
        Ref* target = nullptr;
        SEL_Notify selector = nullptr;
        std::string name;
        Ref* object = nullptr;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Observer>> m_observers;  // registration order
    std::vector<PostRecord> m_postLog;
    int m_depth = 0;
    unsigned long m_logGeneration = 0;
    std::thread::id m_thread;  // of the first use
};

}  // namespace plat
