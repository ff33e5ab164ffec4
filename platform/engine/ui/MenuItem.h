#pragma once
// Menu items: the buttons a Menu hit-tests and activates. Main loop thread only.
//
// An item has a call-back, either a (target, selector) pair, called as
// (target->*selector)(item), or a function taking the item; the target is not retained (it
// usually owns the menu). activate() calls it only while the item is enabled. selected() and
// unselected() are the pressed look while a finger is on the item.
//
// Image items (MenuItemSprite, MenuItemImage) hold up to three images as children, all placed
// at the item's bottom-left corner, and show exactly one: the disabled image while disabled
// (the normal one when there is none), else the selected image while pressed (the normal one
// when there is none), else the normal image. The item's content size is the normal image's.
//
// MenuItemToggle holds sub-items and shows the selected one; activating it first advances
// the selected index (wrapping) and then calls its call-back, so the call-back reads the new
// index.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/core/Node.h"

namespace plat {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_Menu selector);
    static MenuItem* create(Callback callback);

    MenuItem();
    const char* className() const override { return "MenuItem"; }

    void setCallback(Ref* target, SEL_Menu selector);
    void setTarget(Ref* target, SEL_Menu selector) { setCallback(target, selector); }
    void setCallback(Callback callback);
    bool hasCallback() const { return (m_target && m_selector) || m_callback; }

    // Runs the call-back when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The item's rectangle in its parent's space (its bounding box).
    Rect rect() const { return boundingBox(); }
    // Times the call-back ran (tests).
    int activationCount() const { return m_activations; }

protected:
    void invokeCallback();

private:
    Ref* m_target = nullptr;
    SEL_Menu m_selector = nullptr;
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
    int m_activations = 0;
};

// An item showing a label node (a LabelTTF, a LabelAtlas or any node). Disabled, the label
// takes the disabled colour and gets its own colour back when enabled again.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Ref* target = nullptr, SEL_Menu selector = nullptr);
    static MenuItemLabel* create(Node* label, Callback callback);

    const char* className() const override { return "MenuItemLabel"; }

    void setLabel(Node* label);
    Node* label() const { return m_label; }
    Node* getLabel() const { return m_label; }
    // Sets the text when the label shows one (LabelProtocol); the size follows the label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color);
    const Color3B& disabledColor() const { return m_disabledColor; }
    void setEnabled(bool enabled) override;

private:
    void applyColor();

    Node* m_label = nullptr;  // a child
    Color3B m_disabledColor{126, 126, 126};
    Color3B m_labelColor;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  Ref* target = nullptr, SEL_Menu selector = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_Menu selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);

    const char* className() const override { return "MenuItemSprite"; }

    // Each replaces the former image (a child of the item).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* normalImage() const { return m_normal; }
    Node* selectedImage() const { return m_selectedImage; }
    Node* disabledImage() const { return m_disabled; }
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }
    // The image shown now (null when the item has none).
    Node* shownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Opacity and colour reach every image (an item at opacity 0 is unseen but still tappable).
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    bool initWithImages(Node* normal, Node* selected, Node* disabled);
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image);

    Node* m_normal = nullptr;  // children of the item
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// An image item whose images come from files (or, for names that are not files, cached
// sprite frames: see Sprite::create). An empty name means no image for that state.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Ref* target = nullptr, SEL_Menu selector = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Ref* target = nullptr,
                                 SEL_Menu selector = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Callback callback);
    // No disabled image given as a null name (the engine's usual NULL argument).
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 std::nullptr_t noDisabledFile, Ref* target = nullptr,
                                 SEL_Menu selector = nullptr);

    const char* className() const override { return "MenuItemImage"; }

    // Frames from the sprite-frame cache (missing: the image is left as it was, logged).
    void setNormalSpriteFrameName(const std::string& name);
    void setSelectedSpriteFrameName(const std::string& name);
    void setDisabledSpriteFrameName(const std::string& name);
};

class MenuItemToggle : public MenuItem {
public:
    // Null items end the list (a NULL-terminated list is accepted).
    template <class... Items>
    static MenuItemToggle* create(Ref* target, SEL_Menu selector, Items... items) {
        std::vector<MenuItem*> list;
        [[maybe_unused]] bool ended = false;
        (collect(list, ended, items), ...);
        return createWithItems(target, selector, list);
    }
    static MenuItemToggle* createWithItems(Ref* target, SEL_Menu selector, const std::vector<MenuItem*>& items);
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);

    const char* className() const override { return "MenuItemToggle"; }

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& subItems() const { return m_subItems; }
    // An index outside the sub-items is ignored (logged).
    void setSelectedIndex(unsigned index);
    unsigned selectedIndex() const { return m_selectedIndex; }
    unsigned getSelectedIndex() const { return m_selectedIndex; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Opacity and colour reach every sub-item.
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    MenuItemToggle();
    ~MenuItemToggle() override;

private:
    template <class T>
    static void collect(std::vector<MenuItem*>& list, bool& ended, T item) {
        if constexpr (std::is_pointer_v<T>) {
            static_assert(std::is_convertible_v<T, MenuItem*>, "toggle sub-items are menu items");
            if (!item) ended = true;
            if (!ended) list.push_back(item);
        } else {
            static_assert(std::is_integral_v<T> || std::is_null_pointer_v<T>,
                          "toggle sub-items are menu items");
            ended = true;
        }
    }
    void showSelected();

    std::vector<MenuItem*> m_subItems;  // retained
    unsigned m_selectedIndex = 0;
};

}  // namespace plat
