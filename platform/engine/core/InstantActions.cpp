/*
 * Implements actions that do all their work in a single update() and ignore its time argument.
 * Each create() fills in a new action and hands it to the autorelease pool, so a caller that wants
 * to keep it must retain it. clone() goes back through create() with the stored settings, which
 * gives the copy references of its own. The three call-back classes share one pattern and differ
 * only in what they pass on: nothing, the node, or the node and a data pointer.
 */
#include "engine/core/InstantActions.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace plat {

namespace {
// Returns the concrete type, so each create() can end in one expression without a cast.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

Show* Show::create() { return autoreleased(new Show); }
void Show::update(float) {
    // Does nothing while the action has no node.
    if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }
FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
FiniteTimeAction* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility); }
void ToggleVisibility::update(float) {
    // Depends on the state at the moment it runs, so running it twice restores the node; that is
    // why reverse() is simply another toggle.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

Place* Place::create(const Vec2& position) {
    auto* a = new Place;
    a->m_position = position;
    return autoreleased(a);
}
void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}
Place* Place::clone() const { return create(m_position); }

// --- call-backs ---------------------------------------------------------------------------------

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    // Refuses an incomplete pair with a null result, so callers must check before adding the
    // action to a sequence. Past this point a retained target always comes with a selector.
    if (!assertLog(target != nullptr && selector != nullptr, "engine/CallFunc", "create",
                   "no target or selector"))
        return nullptr;
    auto* a = new CallFunc;
    // Keeps the target alive until the action is destroyed, even if its other owners let go; the
    // destructor gives this reference back. A target that itself retains the action forms a cycle.
    target->retain();
    a->m_selectorTarget = target;
    a->m_selector = selector;
    return autoreleased(a);
}

CallFunc* CallFunc::create(std::function<void()> callback) {
    auto* a = new CallFunc;
    a->m_callback = std::move(callback);
    return autoreleased(a);
}

CallFunc::~CallFunc() {
    if (m_selectorTarget) m_selectorTarget->release();
}

void CallFunc::update(float) {
    // Each create() sets either the pair or the function, so at most one branch applies; an empty
    // function does nothing.
    if (m_selectorTarget && m_selector) {
        Ref* target = m_selectorTarget;
        (target->*m_selector)();
    } else if (m_callback) {
        // Calls a copy, so the callable outlives the call even if the call-back leads to this
        // action being destroyed. A side effect is that changes to by-value captures are lost: a
        // mutable counter starts from the same value on each run.
        std::function<void()> callback = m_callback;
        callback();
    }
}

CallFunc* CallFunc::clone() const {
    // The target tells which form was used. The pair form retains the target again for the clone;
    // the function form copies the callable with its captures.
    return m_selectorTarget ? create(m_selectorTarget, m_selector) : create(m_callback);
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    if (!assertLog(target != nullptr && selector != nullptr, "engine/CallFuncN", "create",
                   "no target or selector"))
        return nullptr;
    auto* a = new CallFuncN;
    target->retain();
    a->m_selectorTarget = target;
    a->m_selector = selector;
    return autoreleased(a);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> callback) {
    auto* a = new CallFuncN;
    a->m_callback = std::move(callback);
    return autoreleased(a);
}

CallFuncN::~CallFuncN() {
    if (m_selectorTarget) m_selectorTarget->release();
}

void CallFuncN::update(float) {
    // Read before the call-back runs, so the argument doesn't depend on what happens to the action
    // meanwhile.
    Node* node = m_target;
    if (m_selectorTarget && m_selector) {
        Ref* target = m_selectorTarget;
        (target->*m_selector)(node);
    } else if (m_callback) {
        std::function<void(Node*)> callback = m_callback;
        callback(node);
    }
}

CallFuncN* CallFuncN::clone() const {
    return m_selectorTarget ? create(m_selectorTarget, m_selector) : create(m_callback);
}

CallFuncND* CallFuncND::create(Ref* target, SEL_CallFuncND selector, void* data) {
    if (!assertLog(target != nullptr && selector != nullptr, "engine/CallFuncND", "create",
                   "no target or selector"))
        return nullptr;
    auto* a = new CallFuncND;
    target->retain();
    a->m_selectorTarget = target;
    a->m_selector = selector;
    // Stored as a bare pointer that clones share. The caller must keep what it points to valid
    // until the last of them has run.
    a->m_data = data;
    return autoreleased(a);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> callback, void* data) {
    auto* a = new CallFuncND;
    a->m_callback = std::move(callback);
    a->m_data = data;
    return autoreleased(a);
}

CallFuncND::~CallFuncND() {
    if (m_selectorTarget) m_selectorTarget->release();
}

void CallFuncND::update(float) {
    Node* node = m_target;
    if (m_selectorTarget && m_selector) {
        Ref* target = m_selectorTarget;
        (target->*m_selector)(node, m_data);
    } else if (m_callback) {
        std::function<void(Node*, void*)> callback = m_callback;
        callback(node, m_data);
    }
}

CallFuncND* CallFuncND::clone() const {
    // Passes the same data pointer on in both forms, so the original and its clone work on the
    // same object.
    return m_selectorTarget ? create(m_selectorTarget, m_selector, m_data) : create(m_callback, m_data);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf;
    a->m_cleanup = cleanup;
    return autoreleased(a);
}

void RemoveSelf::update(float) {
    // Must stay the last step: removal may drop the final references to the node and, with
    // cleanup, to this action.
    if (m_target) m_target->removeFromParent(m_cleanup);
}

RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }

}  // namespace plat
