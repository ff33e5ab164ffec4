#pragma once
// A menu: a node holding menu items that takes targeted touches. Main loop thread only.
//
// Created, the menu fills the window and stands at the window centre (its position is its
// bottom-left corner: it ignores its anchor point), so items positioned at (0, 0) sit at the
// centre of the window as it was when the menu was made. While running it is registered with
// the touch dispatcher at its touch priority (default -128) and swallows the touches it claims
// (it is a Layer: setTouchEnabled, setTouchPriority and the keypad work as for layers).
//
// Touch rules: a touch is claimed only when the menu is enabled and visible with every
// ancestor visible, and the touch lands on an enabled, visible item (the topmost one when
// items overlap) at a point no clipping ancestor hides (a menu inside a scroll view); a touch
// that hits no such item is left to the delegates after the menu.
// While claimed, the item under the finger is tracked through moves (pressed look on it, off
// the others); at release the item under the finger, if any, is activated. A menu removed or
// released from its own item's call-back stays alive until that dispatch returns.
#include <type_traits>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/ui/MenuItem.h"

namespace plat {

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;
    static constexpr float kDefaultPadding = 5;

    // Null items end the list (a NULL-terminated list is accepted).
    template <class... Items>
    static Menu* create(Items... items) {
        std::vector<MenuItem*> list;
        [[maybe_unused]] bool ended = false;
        (collect(list, ended, items), ...);
        return createWithArray(list);
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }

    ~Menu() override;
    const char* className() const override { return "Menu"; }
    bool init() override;

    // Any node may be added; only menu items are hit-tested (other children are logged).
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void onExit() override;

    // A disabled menu stays registered but claims nothing.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Lays the items out in one row / column centred on the menu's origin, `padding` apart
    // (item sizes are scaled sizes; items are taken as anchored at their centre).
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);

    // The item under the finger of the claimed touch (null when none or not tracking).
    MenuItem* trackedItem() const { return m_selectedItem; }
    bool isTracking() const { return m_tracking; }
    // The enabled, visible item at a world point (topmost first), or null.
    MenuItem* itemAt(const Vec2& worldPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    template <class T>
    static void collect(std::vector<MenuItem*>& list, bool& ended, T item) {
        if constexpr (std::is_pointer_v<T>) {
            static_assert(std::is_convertible_v<T, MenuItem*>, "menus take menu items");
            if (!item) ended = true;
            if (!ended) list.push_back(item);
        } else {
            static_assert(std::is_integral_v<T> || std::is_null_pointer_v<T>, "menus take menu items");
            ended = true;
        }
    }
    void selectItem(MenuItem* item);
    void stopTracking();

    bool m_enabled = true;
    bool m_tracking = false;
    int m_trackedTouch = 0;
    MenuItem* m_selectedItem = nullptr;  // retained while tracked
};

}  // namespace plat
