#pragma once
// ModeLayer: the mode screen's carousel of the eight game icons with its index bar, the row of
// hall buttons (bank, top-up, exchange, customer service, events, settings, return) and the
// logon animation. Choosing an icon asks the logon server for that game's rooms, one request
// at a time; when rooms come the room list follows ("ROOM_COMPLETE"), when none come a message
// box says so and the screen stays. Main loop thread only.
//
// An icon answers only a tap the carousel took as a touch of its cell: a drag that ends on an
// icon enters nothing.
//
// Stable names for drivers of the screen: iconName(i) ("mode_icon_<i>", the icon buttons of
// the cells shown), indexName(i) ("mode_index_<i>"), and the hall buttons kBankButtonName,
// kLoadMoneyButtonName, kExchangeButtonName, kServiceButtonName, kEventButtonName,
// kSettingButtonName, kReturnButtonName.
#include <string>

#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"
#include "plaza_services/GPLoginMission.h"

namespace plat {
class ControlButton;
class MenuItem;
class Sprite;
}  // namespace plat

class ModeLayer : public plat::Layer,
                  public IGPLoginMissionSink,
                  public plat::TableViewDataSource,
                  public plat::TableViewDelegate {
public:
    static constexpr int kIconCount = 8;
    static constexpr float kCellWidth = 395, kCellHeight = 402;
    static constexpr float kCarouselWidth = 1460, kCarouselHeight = 400;
    // The carousel stands centred on the 1440-wide hall (its 1460 reach a little past both
    // edges, under the fade masks): so the icon an index click brings to the middle is at the
    // screen's middle, and the last icon can be seen whole.
    static constexpr float kCarouselX = -10, kCarouselY = 244;
    static constexpr float kIconScale = 0.7f;
    // Tags: the index buttons 30..37, the fade masks, the hall buttons, the carousel.
    static constexpr int kIndexTagBase = 30;
    static constexpr int kLeftMaskTag = 28, kRightMaskTag = 29;
    static constexpr int kBankTag = 21, kLoadMoneyTag = 23, kExchangeTag = 24, kServiceTag = 25;
    static constexpr int kSettingTag = 26, kReturnTag = 27, kEventTag = 50;
    static constexpr int kCarouselTag = 40;
    // Where the bank and the settings panels open, and their z order: over the hall buttons'
    // menu (z 4), so that the panel's dimming covers them too.
    static constexpr float kPanelX = 720, kPanelY = 450;
    static constexpr int kPanelZOrder = 5;
    static constexpr const char* kFrames = "vm_plaza/plist/modeLayer.plist";
    static constexpr const char* kBankButtonName = "mode_bank";
    static constexpr const char* kLoadMoneyButtonName = "mode_load_money";
    static constexpr const char* kExchangeButtonName = "mode_exchange";
    static constexpr const char* kServiceButtonName = "mode_service";
    static constexpr const char* kEventButtonName = "mode_event";
    static constexpr const char* kSettingButtonName = "mode_setting";
    static constexpr const char* kReturnButtonName = "mode_return";
    static std::string iconName(int index) { return "mode_icon_" + std::to_string(index); }
    static std::string indexName(int index) { return "mode_index_" + std::to_string(index); }

    static ModeLayer* create();
    ModeLayer();
    ~ModeLayer() override;
    const char* className() const override { return "ModeLayer"; }
    bool init() override;
    void keyBackClicked() override;

    void initGameIcon();
    void initMode();
    void onIndexClick(plat::Ref* sender, unsigned event);
    void onIconClick(plat::Ref* sender, unsigned event);
    void onModeClick(plat::Ref* sender);
    void enterRoom(int key);
    void onRemoveLoading(plat::Ref* object);

    // IGPLoginMissionSink
    void onGetServerListFinish() override;
    void onGPError(int code) override;
    void onScoreRefresh(long long score, long long insure) override;

    // Table view data source and delegate.
    plat::Size cellSize(plat::TableView* table) override;
    plat::TableViewCell* cellAtIndex(plat::TableView* table, unsigned idx) override;
    unsigned numberOfCells(plat::TableView* table) override;
    void cellTouched(plat::TableView* table, plat::TableViewCell* cell) override;
    void cellHighlighted(plat::TableView* table, plat::TableViewCell* cell) override;
    void didScroll(plat::ScrollView* view) override;

    // For tests and drivers.
    bool canEnter() const { return m_bEntry; }
    bool cellWasTouched() const { return m_bTouched; }
    plat::TableView* carousel() const { return m_pIconView; }
    CGPLoginMission& loginMission() { return m_LoginMission; }
    // The web page the last hall button opened ("" before any).
    const std::string& lastPageUrl() const { return m_lastPageUrl; }
    // The carousel offset that puts icon `index` in the middle (before the view's limits).
    static float middleOffsetOf(int index) { return 530 - kCellWidth * index; }

private:
    void openPage(int type);
    // The icon scales and the index bar for the carousel's offset.
    void layoutIcons(bool followIndex);
    void selectIndex(int index);
    plat::ControlButton* iconOf(unsigned index) const;

    CGPLoginMission m_LoginMission;
    bool m_bEntry = true;
    bool m_bTouched = false;
    // Set while an index click moves the carousel: the clicked index stays selected.
    bool m_bIndexMoving = false;
    plat::TableView* m_pIconView = nullptr;  // children
    plat::ControlButton* m_pIndex[kIconCount] = {};
    plat::MenuItem* m_pExchange = nullptr;
    plat::Sprite* m_pLogonAnimation = nullptr;
    std::string m_lastPageUrl;
};
