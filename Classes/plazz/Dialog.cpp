/*
 * Builds a panel from a stretchable background, a title, a scrollable text and a row of buttons,
 * and shows it plainly or as a modal. Setters only store or create the parts; onEnter places them,
 * so texts, buttons and sizes belong before show or doModal. Positions count from the panel's
 * centre. Modal panels form a stack in which only the newest takes input, and pressing a button
 * runs the callback, leaves the stack and takes the panel apart for good.
 */
#include "plazz/Dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "game_base/ShieldLayer.h"

namespace {
constexpr float kButtonTitleFontSize = 20;
constexpr float kButtonRowLift = 48;
constexpr float kCloseInset = 40;
constexpr float kContentWidth = 500;
constexpr float kContentViewHeight = 150;
constexpr int kContentMinHeight = 160;
// Minus half the view's width and height (500 and 150), which centres the view on the panel's
// origin.
constexpr float kContentViewX = -250;
constexpr float kContentViewY = -75;

// The open modal panels, oldest first.
std::vector<Dialog*>& openModals() {
    // The pointers hold no reference, so a panel must leave the list before it dies; the
    // destructor sees to that.
    static std::vector<Dialog*> panels;
    return panels;
}

plat::Node* parentOrRunningScene(plat::Node* parent) {
    return parent ? parent : plat::Director::getInstance()->getRunningScene();
}
}  // namespace

// --- creation ----------------------------------------------------------------------------------

Dialog* Dialog::create(plat::SpriteFrame* frame, const plat::Rect& capInsets) {
    if (!frame) {
        plat::log("Dialog::create: no background frame");
        return nullptr;
    }
    return createWithBackground(plat::Scale9Sprite::createWithSpriteFrame(frame, capInsets));
}

Dialog* Dialog::create(const std::string& frameName, const plat::Rect& capInsets) {
    plat::SpriteFrame* frame = plat::SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!frame) plat::log("Dialog::create: no frame \"%s\"", frameName.c_str());
    // A missing frame is passed on as null, and the overload above turns it into a null result.
    return create(frame, capInsets);
}

Dialog* Dialog::create(const std::string& file, const plat::Rect& rect, const plat::Rect& capInsets) {
    return createWithBackground(plat::Scale9Sprite::create(file, rect, capInsets));
}

Dialog* Dialog::createWithBackground(plat::Scale9Sprite* background) {
    if (!background || background->isEmpty()) {
        plat::log("Dialog::create: the background image does not exist");
        return nullptr;
    }
    auto* dialog = new Dialog();
    if (!dialog->initWithBackground(background)) {
        // A failed init leaves no reference to autorelease, so the object is deleted directly.
        delete dialog;
        return nullptr;
    }
    // The caller gets no reference of its own: show, doModal or a retain must keep the panel alive
    // beyond the autorelease.
    dialog->autorelease();
    return dialog;
}

bool Dialog::initWithBackground(plat::Scale9Sprite* background) {
    if (!Node::init()) return false;
    m_background = background;
    m_background->setPreferredSize(m_background->originalSize());
    addChild(m_background, 0);
    m_menu = plat::Menu::create();
    m_menu->setPosition(0, 0);
    m_menu->setTouchPriority(kDialogMenuPriority);
    addChild(m_menu, 0);
    // A zero size means "as large as the background image"; onEnter reads it so unless the caller
    // sets another size.
    setContentSize(plat::Size());
    return true;
}

Dialog::~Dialog() {
    // Covers a panel removed without a button press, and gives input back to the panel beneath it.
    leaveModalStack();
    plat::assignRetained(m_title, static_cast<plat::LabelTTF*>(nullptr));
    plat::assignRetained(m_content, static_cast<plat::LabelTTF*>(nullptr));
    plat::assignRetained(m_shield, static_cast<ShieldLayer*>(nullptr));
}

// --- texts -------------------------------------------------------------------------------------

void Dialog::setTitle(const std::string& text, float fontSize, const std::string& fontName) {
    if (m_title) m_title->removeFromParent(true);
    plat::assignRetained(m_title, static_cast<plat::LabelTTF*>(nullptr));
    // The label is held by this reference alone until layoutTitle attaches it. An empty text
    // leaves the panel without a title.
    if (!text.empty()) plat::assignRetained(m_title, plat::LabelTTF::create(text, fontName, fontSize));
}

void Dialog::setContentText(const std::string& text, int a, int titleGap, float fontSize,
                            const plat::Color3B& colour, const std::string& fontName) {
    if (m_content) m_content->removeFromParent(true);
    plat::assignRetained(m_content, static_cast<plat::LabelTTF*>(nullptr));
    if (text.empty()) return;
    m_contentA = a;
    // The gap also places the title in layoutTitle. An empty text returns above and leaves the
    // earlier gap in force.
    m_titleGap = titleGap;
    m_contentFontSize = fontSize;
    plat::LabelTTF* label = plat::LabelTTF::create(text, fontName, fontSize);
    label->setColor(colour);
    plat::assignRetained(m_content, label);
}

void Dialog::setCallbackFunc(plat::Ref* target, plat::SEL_CallFuncN selector) {
    // The target is a plain pointer without a reference, so it must outlive the panel or be
    // replaced before it goes.
    m_target = target;
    m_selector = selector;
}

// --- buttons -----------------------------------------------------------------------------------

plat::MenuItem* Dialog::makeButton(plat::MenuItem* item, const std::string& title, int tag) {
    item->setTag(tag);
    // Only a provisional place: layoutButtons spreads the items when the panel enters, in the
    // order they were added.
    item->setPosition(0, 0);
    if (!title.empty()) {
        plat::LabelTTF* label = plat::LabelTTF::create(title, "", kButtonTitleFontSize);
        label->setColor(plat::Color3B(0, 0, 0));
        const plat::Size& size = item->getContentSize();
        label->setPosition(size.width / 2, size.height / 2);
        item->addChild(label);
    }
    m_menu->addChild(item);
    return item;
}

void Dialog::addButton(plat::Node* normal, plat::Node* selected, const std::string& title, int tag) {
    makeButton(plat::MenuItemSprite::create(normal, selected, this, plat::menuSel(&Dialog::buttonCallback)), title,
               tag);
}

void Dialog::addButton(const std::string& normalFile, const std::string& selectedFile, const std::string& title,
                       int tag) {
    makeButton(plat::MenuItemImage::create(normalFile, selectedFile, this, plat::menuSel(&Dialog::buttonCallback)),
               title, tag);
}

void Dialog::addButtonClose(plat::Node* normal, plat::Node* selected, const std::string& title, int tag) {
    // Remembering the item keeps it out of the button row, and layoutButtons puts it in the top
    // right corner instead.
    m_closeItem = makeButton(
        plat::MenuItemSprite::create(normal, selected, this, plat::menuSel(&Dialog::buttonCallback)), title, tag);
    m_hasClose = true;
}

void Dialog::buttonCallback(plat::Ref* sender) {
    retain();  // the callback or the removal below may drop the last other reference
    // The callback runs while the panel is still whole, so it can read the sender's tag. If it
    // opens another modal, that one covers this panel and stays the newest when this one leaves
    // the stack below.
    if (m_target && m_selector) (m_target->*m_selector)(dynamic_cast<plat::Node*>(sender));
    // This has to come before the children are removed, because panels in the stack can have
    // setCovered called on them, which uses the menu and the content view.
    leaveModalStack();
    if (m_shield) {
        m_shield->removeAllChildren(true);
        m_shield->removeFromParent(true);
        plat::assignRetained(m_shield, static_cast<ShieldLayer*>(nullptr));
    }
    // The background and menu go too, so a closed panel cannot be shown again; create a new one.
    removeAllChildren(true);
    removeFromParent(true);
    release();
}

// --- showing -----------------------------------------------------------------------------------

void Dialog::show(plat::Node* parent) {
    parent = parentOrRunningScene(parent);
    if (!parent) {
        plat::log("Dialog::show: no running scene");
        return;
    }
    // Shown this way the panel has no shield and stays out of the modal stack, so it neither
    // covers other panels nor gets covered.
    parent->addChild(this);
}

void Dialog::doModal(plat::Node* parent, bool mask) {
    if (getParent()) {
        plat::log("Dialog::doModal: the panel is shown already");
        return;  // a second shield would stay behind with nothing to close it
    }
    parent = parentOrRunningScene(parent);
    if (!parent) {
        plat::log("Dialog::doModal: no running scene");
        return;
    }
    ShieldLayer* shield = nullptr;
    if (mask) {
        pfCreateMaskLayer(this, &shield);
    } else {
        shield = ShieldLayer::create(kShieldPriority);
        parent->addChild(shield, kDialogShieldZOrder);
    }
    // The panel keeps its own reference to the shield, so buttonCallback can still take it down
    // whatever its parent has done with it.
    plat::assignRetained(m_shield, shield);
    parent->addChild(this, kDialogZOrder, kDialogTag);
    std::vector<Dialog*>& panels = openModals();
    // Only the former newest needs covering, as those below it were covered when it opened.
    if (!panels.empty()) panels.back()->setCovered(true);
    panels.push_back(this);
}

void Dialog::leaveModalStack() {
    std::vector<Dialog*>& panels = openModals();
    const auto found = std::find(panels.begin(), panels.end(), this);
    if (found == panels.end()) return;
    // Taking a panel from the middle changes nothing for the others: with A, B and C open, closing
    // B leaves C active and A covered, and closing C then uncovers A.
    const bool wasNewest = found + 1 == panels.end();
    panels.erase(found);
    if (wasNewest && !panels.empty()) panels.back()->setCovered(false);
}

void Dialog::setCovered(bool covered) {
    // Kept as a flag because the content view may not exist yet; layoutContent applies it when it
    // builds the view.
    m_covered = covered;
    m_menu->setEnabled(!covered);
    if (m_contentView) m_contentView->setTouchEnabled(!covered);
}

// --- layout ------------------------------------------------------------------------------------

void Dialog::onEnter() {
    Node::onEnter();
    plat::Size size = getContentSize();
    // Only a size with both sides zero falls back to the background's; a size such as 600 by 0 is
    // taken as it stands.
    if (size.width == 0 && size.height == 0) size = m_background->getContentSize();
    m_background->setPreferredSize(size);
    layoutButtons(size);
    layoutTitle(size);
    layoutContent();
}

void Dialog::layoutButtons(const plat::Size& size) {
    // Each button takes a slot of its width plus the interval, and the slots together are centred
    // on the panel. Two buttons 100 wide with an interval of 20 give a total of 240, so x starts
    // at -120 and the centres fall at -60 and 60.
    float total = 0, rowHeight = 0;
    for (plat::Node* item : m_menu->getChildren()) {
        if (item == m_closeItem) continue;
        total += m_buttonInterval + item->getContentSize().width;
        rowHeight = std::max(rowHeight, item->getContentSize().height);
    }
    float x = -total / 2;
    for (plat::Node* item : m_menu->getChildren()) {
        if (item == m_closeItem) {
            item->setPosition(size.width / 2 - kCloseInset, size.height / 2 - kCloseInset);
            continue;
        }
        const float step = m_buttonInterval + item->getContentSize().width;
        // All buttons share one centre line, set by the tallest. On a panel 400 high with a row
        // height of 60 and no shift it lies at -200 + 30 + 48 = -122.
        item->setPosition(x + step / 2, -size.height / 2 + rowHeight / 2 + kButtonRowLift + m_buttonShift);
        x += step;
    }
}

void Dialog::layoutTitle(const plat::Size& size) {
    if (!m_title) return;
    // The title is centred in the gap below the top edge: height 400 and gap 80 put it at 160.
    m_title->setPosition(0, size.height / 2 - m_titleGap / 2);
    if (!m_title->getParent()) addChild(m_title);
}

void Dialog::layoutContent() {
    // On entering again the old view is dropped and rebuilt. The label is taken out first without
    // cleanup, because it is reused in the new view.
    if (m_contentView) {
        if (m_content) m_content->removeFromParent(false);
        m_contentView->removeFromParent(true);
        m_contentView = nullptr;
    }
    if (!m_content) return;
    const int bytes = static_cast<int>(m_content->getString().size());
    // The byte count guesses the text's height; a text that wraps into more lines than it
    // guesses (short words, line breaks) gets its whole height, so its end can be scrolled to.
    m_content->setDimensions(plat::Size(kContentWidth, 0));
    const int textHeight = static_cast<int>(std::ceil(m_content->textSize().height));
    // The largest of the three wins. With 600 bytes at font size 20 the guess is 400; 100 bytes
    // give 66, so the minimum of 160 holds unless the measured text is taller.
    const int height =
        std::max({kContentMinHeight, static_cast<int>(bytes * m_contentFontSize / 30), textHeight});
    m_contentView = plat::ScrollView::create(plat::Size(kContentWidth, kContentViewHeight));
    m_contentView->setDirection(plat::ScrollViewDirection::Vertical);
    m_contentView->setContentSize(plat::Size(kContentWidth, static_cast<float>(height)));
    m_contentView->setPosition(kContentViewX, kContentViewY);
    // Opens the view at the top of the text, as offset 0 would show the bottom. A height of 400
    // gives 150 - 400 = -250.
    m_contentView->setContentOffset(plat::Vec2(0, kContentViewHeight - height));
    m_contentView->setTouchPriority(kDialogContentPriority);
    m_contentView->setTouchEnabled(!m_covered);
    m_content->setDimensions(plat::Size(kContentWidth, static_cast<float>(height)));
    m_content->setHorizontalAlignment(plat::TextHAlignment::Center);
    // A text longer than the view starts at its top line, where the view opens; a shorter
    // one stands in the middle.
    m_content->setVerticalAlignment(textHeight > kContentViewHeight ? plat::TextVAlignment::Top
                                                                     : plat::TextVAlignment::Center);
    m_content->setPosition(kContentWidth / 2, height / 2.0f);
    m_contentView->addChild(m_content);
    addChild(m_contentView);
}
