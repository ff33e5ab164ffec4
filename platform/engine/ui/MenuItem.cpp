/*
 * Menu items: what they show when normal, pressed or disabled, and how they call back when chosen.
 * The base class keeps the enabled and selected flags and runs the call-back; the derived classes
 * override the state changes and update their picture after the base has stored the flag. Label
 * items recolour one child, sprite and image items keep up to three children and show one, and
 * toggles keep a list of items with just the current one attached. activate is the entry point for
 * a choice and leads to invokeCallback, which holds the item alive during the call.
 */
#include "engine/ui/MenuItem.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/Sprite.h"

namespace plat {

namespace {

// Keeps an object alive across a call that may drop its last other reference.
class Hold {
public:
    explicit Hold(Ref* object) : m_object(object) {
        if (m_object) m_object->retain();
    }
    ~Hold() {
        if (m_object) m_object->release();
    }
    // A copy would release a reference it never took.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Ref* m_object;
};

}  // namespace

// --- MenuItem -----------------------------------------------------------------------------------

MenuItem::MenuItem() {
    m_anchorPoint = Vec2(0.5f, 0.5f);
    // A label item's label shows the item's fade; image and toggle items copy their opacity
    // and colour into their images instead (a cascade on top would apply them twice).
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

MenuItem* MenuItem::create() { return createNode<MenuItem>(); }

MenuItem* MenuItem::create(Ref* target, SEL_Menu selector) {
    MenuItem* item = create();
    item->setCallback(target, selector);
    return item;
}

MenuItem* MenuItem::create(Callback callback) {
    MenuItem* item = create();
    item->setCallback(std::move(callback));
    return item;
}

// The two setCallback forms clear each other's fields, so the call-back set last is the one that
// runs.
void MenuItem::setCallback(Ref* target, SEL_Menu selector) {
    m_target = target;
    m_selector = selector;
    m_callback = nullptr;
}

void MenuItem::setCallback(Callback callback) {
    m_callback = std::move(callback);
    m_target = nullptr;
    m_selector = nullptr;
}

void MenuItem::activate() {
    if (m_enabled) invokeCallback();
}

// Does not test the enabled flag itself; activate does that before coming here. The activation is
// counted even when no call-back is set.
void MenuItem::invokeCallback() {
    // The call-back may remove this item from its menu, which could drop the last reference while
    // the call is still running.
    Hold self(this);
    ++m_activations;
    if (m_callback) {
        Callback callback = m_callback;  // the call-back may replace itself
        callback(this);
    } else if (m_target && m_selector) {
        (m_target->*m_selector)(this);
    }
}

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }

// --- MenuItemLabel ------------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_Menu selector) {
    auto* item = createNode<MenuItemLabel>();
    item->setCallback(target, selector);
    item->setLabel(label);
    return item;
}

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    auto* item = createNode<MenuItemLabel>();
    item->setCallback(std::move(callback));
    item->setLabel(label);
    return item;
}

// Swaps the child label and takes over its size and colour. Setting the same label again changes
// nothing, and a null label leaves an empty item of zero size, which has no area to touch.
void MenuItemLabel::setLabel(Node* label) {
    if (label == m_label) return;
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (!label) {
        setContentSize(Size());
        return;
    }
    // Remembered before applyColor, which overwrites the label's colour when the item is disabled.
    m_labelColor = label->getColor();
    // Anchored and placed at the bottom-left corner, so the label covers exactly the content
    // rectangle that touches are tested against.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
    applyColor();
}

void MenuItemLabel::setString(const std::string& text) {
    // LabelProtocol is not a Node, so this casts across to the label's other base. It gives null
    // for a missing label as well as for a node without text.
    auto* textLabel = dynamic_cast<LabelProtocol*>(m_label);
    if (!textLabel) {
        log("MenuItemLabel::setString: the label shows no text");
        return;
    }
    textLabel->setString(text);
    // A new text can change the label's size, and the touch area has to follow it.
    setContentSize(m_label->getContentSize());
}

void MenuItemLabel::setDisabledColor(const Color3B& color) {
    m_disabledColor = color;
    applyColor();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Acts only on the change from enabled to disabled: it picks up a colour set directly on the
    // label since, so that enabling restores it. It must run before the flag changes, and a
    // disabled label is not read because it wears the disabled colour.
    if (enabled != isEnabled() && m_label && isEnabled()) m_labelColor = m_label->getColor();
    MenuItem::setEnabled(enabled);
    applyColor();
}

void MenuItemLabel::applyColor() {
    if (m_label) m_label->setColor(isEnabled() ? m_labelColor : m_disabledColor);
}

// --- MenuItemSprite -----------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_Menu selector) {
    auto* item = createNode<MenuItemSprite>();
    item->setCallback(target, selector);
    item->initWithImages(normal, selected, disabled);
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_Menu selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = createNode<MenuItemSprite>();
    item->setCallback(std::move(callback));
    item->initWithImages(normal, selected, disabled);
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

// Fills the three slots; the selected and disabled images may be null, in which case shownImage
// falls back to the normal one.
bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled) {
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    if (!normal) log("MenuItemSprite: no normal image");
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts an image into one of the three slots, given by reference so the member itself changes. A
// null image empties the slot. An image that already has a parent is refused and the slot keeps
// what it had, so one node passed as both normal and selected fills only the normal slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    if (image) {
        if (image->getParent()) {
            log("MenuItemSprite: an image already has a parent; it is not used");
            return;
        }
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, 0);  // keeps the image's own tag: tags belong to the screens
    }
    if (slot) removeChild(slot, true);
    slot = image;
    // The new image may belong to a state the item is not in, so visibility is worked out again
    // for all slots.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // The normal image alone sets the item's size, so the touch area stays the same when the
    // pressed or disabled image is shown. Reading the slot rather than the argument keeps the size
    // right when the image was refused.
    setContentSize(m_normal ? m_normal->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(m_disabled, image); }

Node* MenuItemSprite::shownImage() const {
    // Disabled is tested before selected, so a disabled item never shows its pressed image.
    if (!isEnabled()) return m_disabled ? m_disabled : m_normal;
    if (isSelected() && m_selectedImage) return m_selectedImage;
    return m_normal;
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = shownImage();
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The base call comes first because shownImage reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    // Hidden images get the value too, so a later change of state does not bring back an old
    // opacity.
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setOpacity(opacity);
}

void MenuItemSprite::setColor(const Color3B& color) {
    MenuItem::setColor(color);
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setColor(color);
}

// --- MenuItemImage ------------------------------------------------------------------------------

namespace {

// An empty name means the slot stays unused, so no sprite is created for it.
Node* imageOf(const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); }

// Shows a named sprite frame in one slot. A sprite already there is kept and given the new frame;
// otherwise a new sprite goes in through the slot's setter. An unknown frame name is logged and
// leaves the item as it was.
void setFrameOf(MenuItemImage* item, Node* image, const std::string& name,
                void (MenuItemSprite::*setImage)(Node*)) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("MenuItemImage: no sprite frame \"%s\"", name.c_str());
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(image)) {
        sprite->setSpriteFrame(frame);
        // This path bypasses setNormalImage, which would otherwise refresh the item's size.
        if (image == item->normalImage()) item->setContentSize(sprite->getContentSize());
    } else {
        (item->*setImage)(Sprite::createWithSpriteFrame(frame));
    }
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Ref* target, SEL_Menu selector) {
    return create(normalFile, selectedFile, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Ref* target, SEL_Menu selector) {
    auto* item = createNode<MenuItemImage>();
    item->setCallback(target, selector);
    item->initWithImages(imageOf(normalFile), imageOf(selectedFile), imageOf(disabledFile));
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
    auto* item = createNode<MenuItemImage>();
    item->setCallback(std::move(callback));
    item->initWithImages(imageOf(normalFile), imageOf(selectedFile), imageOf(disabledFile));
    return item;
}

// Takes a literal nullptr for the disabled image; without this overload it would go to the
// std::string parameter, which must not be built from a null pointer.
MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     std::nullptr_t, Ref* target, SEL_Menu selector) {
    return create(normalFile, selectedFile, std::string(), target, selector);
}

void MenuItemImage::setNormalSpriteFrameName(const std::string& name) {
    setFrameOf(this, normalImage(), name, &MenuItemSprite::setNormalImage);
}

void MenuItemImage::setSelectedSpriteFrameName(const std::string& name) {
    setFrameOf(this, selectedImage(), name, &MenuItemSprite::setSelectedImage);
}

void MenuItemImage::setDisabledSpriteFrameName(const std::string& name) {
    setFrameOf(this, disabledImage(), name, &MenuItemSprite::setDisabledImage);
}

// --- MenuItemToggle -----------------------------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithItems(Ref* target, SEL_Menu selector,
                                                const std::vector<MenuItem*>& items) {
    auto* toggle = createNode<MenuItemToggle>();
    toggle->setCallback(target, selector);
    for (MenuItem* item : items) toggle->addSubItem(item);
    // Matters for an empty list, where no addSubItem call has set the size.
    toggle->showSelected();
    return toggle;
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    MenuItemToggle* toggle = createWithItems(nullptr, nullptr, items);
    toggle->setCallback(std::move(callback));
    return toggle;
}

// Opacity and colour are copied into the sub-items, so the cascade set by the base constructor is
// switched off.
MenuItemToggle::MenuItemToggle() {
    m_cascadeOpacity = false;
    m_cascadeColor = false;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : m_subItems) item->release();
}

// Takes a reference of its own, because a sub-item that is not shown is no child and nothing else
// here would keep it alive. The destructor gives these references back. The first item added is
// shown at once.
void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    m_subItems.push_back(item);
    if (m_subItems.size() == 1) showSelected();
}

MenuItem* MenuItemToggle::selectedItem() const {
    return m_selectedIndex < m_subItems.size() ? m_subItems[m_selectedIndex] : nullptr;
}

// Moves to a given item without running the call-back; an index out of range is logged and changes
// nothing.
void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= m_subItems.size()) {
        log("MenuItemToggle::setSelectedIndex: index %u outside %zu items", index, m_subItems.size());
        return;
    }
    m_selectedIndex = index;
    showSelected();
}

// Makes the current sub-item the toggle's only attached one and takes its size.
void MenuItemToggle::showSelected() {
    MenuItem* shown = selectedItem();
    // Detached without cleanup, since the item stays in the list and can be shown again.
    for (MenuItem* item : m_subItems)
        if (item != shown && item->getParent() == this) removeChild(item, false);
    if (!shown) {
        setContentSize(Size());
        return;
    }
    const Size size = shown->getContentSize();
    setContentSize(size);
    if (shown->getParent() != this) {
        // A node has one parent at a time, so an item still attached elsewhere is taken out first;
        // the toggle's own reference keeps it alive in between.
        if (shown->getParent()) shown->removeFromParent(false);
        addChild(shown);
    }
    shown->setAnchorPoint(Vec2(0.5f, 0.5f));
    // With its anchor at its centre, an 80x40 item goes to (40, 20) and fills the toggle's
    // rectangle.
    shown->setPosition(Vec2(size.width / 2, size.height / 2));
    shown->setEnabled(isEnabled());
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // Advances before the call-back runs, so the call-back reads the new index. With three items,
    // index 2 wraps to 0. An empty toggle skips this step but still calls back.
    if (!m_subItems.empty()) setSelectedIndex((m_selectedIndex + 1) % m_subItems.size());
    invokeCallback();
}

// Passes the pressed look to the shown sub-item. Menu unselects a toggle before activating it, so
// the look is cleared on the same sub-item before the index moves on.
void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Reaches the detached sub-items too, so their state already matches when they are shown.
    for (MenuItem* item : m_subItems) item->setEnabled(enabled);
}

void MenuItemToggle::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (MenuItem* item : m_subItems) item->setOpacity(opacity);
}

void MenuItemToggle::setColor(const Color3B& color) {
    MenuItem::setColor(color);
    for (MenuItem* item : m_subItems) item->setColor(color);
}

}  // namespace plat
