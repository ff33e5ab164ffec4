/*
 * Follows one finger at a time over a set of items and activates the item it is released on. A
 * claimed touch sets the tracking state, moves pass through itemAt to selectItem, and the end or
 * cancel of the touch clears the state through stopTracking. selectItem is the one place that
 * swaps the tracked item, so the pressed look and the retained reference change together.
 */
#include "engine/ui/Menu.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/HitTest.h"

namespace plat {

Menu::~Menu() {
    if (m_selectedItem) m_selectedItem->release();
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = createNode<Menu>();
    if (!menu) return nullptr;
    int z = 0;
    // Null entries are skipped without using up a z order, so the items added get 0, 1, 2 and so
    // on in list order.
    for (MenuItem* item : items)
        if (item) menu->addChild(item, z++);
    return menu;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    const Size window = Director::getInstance()->winSize();
    setPosition(Vec2(window.width / 2, window.height / 2));
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    if (child && !dynamic_cast<MenuItem*>(child))
        log("Menu::addChild: child %s is not a menu item and takes no touches", child->className());
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Lets go of the pressed item while it is still a child. Tracking goes on, so the same finger
    // can still slide onto another item.
    if (child && child == m_selectedItem) selectItem(nullptr);
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // A menu leaving the scene in mid-touch must not keep an item pressed or refuse the next touch
    // as already tracking.
    stopTracking();
    Layer::onExit();
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    // Walks the children backwards so that the later one wins where items overlap.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && touchReaches(item, worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is tracked.
    if (m_tracking || !m_enabled || !isRunning() || !isVisibleInTree(this)) return false;
    MenuItem* item = itemAt(touch->location());
    if (!item) return false;
    m_tracking = true;
    m_trackedTouch = touch->id();
    selectItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!m_tracking || touch->id() != m_trackedTouch) return;
    MenuItem* item = itemAt(touch->location());
    if (item != m_selectedItem) selectItem(item);
}

void Menu::onTouchEnded(Touch* touch) {
    if (!m_tracking || touch->id() != m_trackedTouch) return;
    // The item under the finger now; a release off every item activates nothing.
    MenuItem* item = itemAt(touch->location());
    if (item != m_selectedItem) selectItem(item);
    MenuItem* chosen = m_selectedItem;
    // stopTracking drops the menu's reference and the call-back may remove the item, so a
    // reference is held until activate returns.
    if (chosen) chosen->retain();
    // Runs before activate: the item gets its normal look back first, and nothing of the menu is
    // used once the call-back has run.
    stopTracking();
    if (chosen) {
        chosen->activate();
        chosen->release();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (!m_tracking || touch->id() != m_trackedTouch) return;
    stopTracking();
}

void Menu::selectItem(MenuItem* item) {
    if (item == m_selectedItem) return;
    if (m_selectedItem) {
        m_selectedItem->unselected();
        m_selectedItem->release();
    }
    m_selectedItem = item;
    if (item) {
        item->retain();
        item->selected();
    }
}

void Menu::stopTracking() {
    selectItem(nullptr);
    m_tracking = false;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per child. Widths 40 and 60 with
    // padding 5 give 105, so x starts at -52.5 and the centres land at -32.5 and 22.5.
    float width = -padding;
    for (Node* child : m_children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : m_children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : m_children) height += child->getContentSize().height * child->getScaleY() + padding;
    // Starts at the top edge and steps down, so the first child is the highest.
    float y = height / 2;
    for (Node* child : m_children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace plat
