#pragma once
// MTNotification: the deferred notification hub.
//
// postNotify may be called from any thread: it retains the object and queues the entry under
// the hub's mutex. post(dt), scheduled every 1/60 s on the main loop thread, takes the queued
// entries out under the mutex, then, without holding it, posts each through the engine's
// notification centre (oldest first), ticks the timestamp manager and drains the socket
// event queue. Entries queued while post runs wait for the next frame.
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

class MTNotificationImp;

struct MTNotifyData {
    std::string name;
    plat::Ref* object = nullptr;  // retained while queued; may be null
};

class MTNotification : public plat::Ref {
public:
    // The singleton, created on first use together with its MTNotificationImp.
    static MTNotification* shared();
    // Destroys the socket event queue, then the hub: its observer node, the queued entries
    // (releasing their objects) and the mutex.
    static void purge();
    static bool exists();

    void postNotify(const std::string& name, plat::Ref* object = nullptr);
    // The per-frame callback.
    void post(float dt);

    MTNotificationImp* imp() const { return m_pImp; }
    size_t pendingCount();

private:
    MTNotification();
    ~MTNotification() override;

    MTNotificationImp* m_pImp = nullptr;
    std::mutex m_mutex;
    std::vector<MTNotifyData> m_queue;
    std::vector<MTNotifyData> m_delivering;  // reused every frame: no allocation when idle
};
