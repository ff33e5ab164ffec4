/*
 * Carries notifications from any thread to the main loop with two vectors: postNotify appends to
 * m_queue under the lock, and post swaps it with the empty m_delivering and delivers from there
 * unlocked. Observers can therefore call postNotify while being served, without deadlock. Each
 * queued object carries one reference, dropped after delivery or in the destructor.
 */
#include "plazz/MTNotification.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/NotificationCenter.h"
#include "net/Socket.h"
#include "plazz/MTNotificationImp.h"
#include "util/TimestampManager.h"

namespace {
MTNotification* s_hub = nullptr;
}

MTNotification* MTNotification::shared() {
    if (!s_hub) s_hub = new MTNotification;
    return s_hub;
}

bool MTNotification::exists() { return s_hub != nullptr; }

void MTNotification::purge() {
    CSocket::purge();
    if (!s_hub) return;
    MTNotification* hub = s_hub;
    // Cleared before the release, so exists() already answers false while the hub is torn down.
    s_hub = nullptr;
    // The scheduler keeps its targets alive: let go of the per-frame callback first.
    plat::Director::getInstance()->getScheduler()->unscheduleAllForTarget(hub);
    hub->release();
}

MTNotification::MTNotification() : m_pImp(new MTNotificationImp) {}

MTNotification::~MTNotification() {
    plat::Director::getInstance()->getScheduler()->unscheduleAllForTarget(m_pImp);
    m_pImp->release();
    for (MTNotifyData& entry : m_queue) {
        if (entry.object) entry.object->release();
    }
}

void MTNotification::postNotify(const std::string& name, plat::Ref* object) {
    // Retained before the entry is visible to post, which could otherwise deliver and release it
    // first.
    if (object) object->retain();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(MTNotifyData{name, object});
}

size_t MTNotification::pendingCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void MTNotification::post(float dt) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_delivering.swap(m_queue);
    }
    // Retained: an observer may purge the hub while its entries are being delivered.
    retain();
    auto* center = plat::NotificationCenter::getInstance();
    for (MTNotifyData& entry : m_delivering) {
        plat::log("MTNotification::post %s", entry.name.c_str());
        center->postNotification(entry.name, entry.object);
        if (entry.object) entry.object->release();
    }
    // clear keeps the capacity, which the next swap hands to m_queue.
    m_delivering.clear();
    g_TimestampManager.tick(dt);
    CSocket::post();
    release();
}
