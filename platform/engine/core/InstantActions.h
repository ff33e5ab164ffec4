#pragma once
// Instant actions: visibility, placement, call-backs and self-removal. They do their work in
// their first step (in a sequence: in the pass in which the member before them completes).
// Every create() returns an autoreleased action. Main loop thread only.
//
// Call-backs come as a (target, selector) pair, whose target the action retains while it
// lives, or as a std::function. CallFuncN hands over the node the action runs on, CallFuncND
// that node and a data pointer (not owned).
#include <functional>

#include "engine/base/Selectors.h"
#include "engine/base/Types.h"
#include "engine/core/Action.h"

namespace plat {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    FiniteTimeAction* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    FiniteTimeAction* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;

private:
    Vec2 m_position;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> callback);
    ~CallFunc() override;
    void update(float t) override;
    CallFunc* clone() const override;

private:
    Ref* m_selectorTarget = nullptr;  // retained
    SEL_CallFunc m_selector = nullptr;
    std::function<void()> m_callback;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> callback);
    ~CallFuncN() override;
    void update(float t) override;
    CallFuncN* clone() const override;

private:
    Ref* m_selectorTarget = nullptr;  // retained
    SEL_CallFuncN m_selector = nullptr;
    std::function<void(Node*)> m_callback;
};

class CallFuncND : public ActionInstant {
public:
    static CallFuncND* create(Ref* target, SEL_CallFuncND selector, void* data);
    static CallFuncND* create(std::function<void(Node*, void*)> callback, void* data);
    ~CallFuncND() override;
    void update(float t) override;
    CallFuncND* clone() const override;

private:
    Ref* m_selectorTarget = nullptr;  // retained
    SEL_CallFuncND m_selector = nullptr;
    std::function<void(Node*, void*)> m_callback;
    void* m_data = nullptr;
};

// Removes the node it runs on from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;

private:
    bool m_cleanup = true;
};

}  // namespace plat
