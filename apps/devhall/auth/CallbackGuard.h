#pragma once
// CallbackGuard: lets a completion that may arrive late reach its owner only while the owner
// lives. The owner holds the guard; a completion holds guard.token() and calls run(token, fn),
// which runs fn only before the owner's retire() (or destructor), never while retire runs.
//
// Threads: run from any thread; retire from the owner's (it waits for a run in progress,
// so it must not be called from inside one).
#include <memory>
#include <mutex>
#include <utility>

namespace devhall {

class CallbackGuard {
    struct State {
        std::mutex mutex;
        bool alive = true;
    };

public:
    using Token = std::weak_ptr<State>;

    CallbackGuard() : m_state(std::make_shared<State>()) {}
    ~CallbackGuard() { retire(); }
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

    Token token() const { return m_state; }

    void retire() {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alive = false;
    }

    template <class Fn>
    static void run(const Token& token, Fn&& fn) {
        const std::shared_ptr<State> state = token.lock();
        if (!state) return;
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->alive) std::forward<Fn>(fn)();
    }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace devhall
