#pragma once
// RoomLayer: the room list's screen. The rooms of the game list (CServerListData, in its
// display order) are a horizontal row of cards in a table view whose cells are reused; each
// card shows the room's minimum enter score, its cell score (the minimum bet) and its online
// count. Page dots below tell which card stands in the middle. Tapping a card enters that
// room (a fade into its ServerScene) unless the player carries too little for it; the back
// button goes to the mode screen, the refresh button asks the logon server for the player's
// scores, the bank button opens the bank, the payment button the payment page.
//
// Node names, for tools that walk the screen: the cards "room_card_<serverID>", the buttons
// "room_back", "room_refresh", "room_bank" and "room_pay", the dots "room_dot_<index>".
//
// Main loop thread only. The logon mission's score refresh connects in the background; its
// connect errors (onGPError, on that thread) are not overridden here.
#include <memory>

#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"
#include "plaza_services/GPLoginMission.h"

class CGameServerItem;

namespace plat {
class LabelAtlas;
class MenuItemSprite;
class Sprite;
}  // namespace plat

class RoomLayer : public plat::Layer,
                  public plat::TableViewDataSource,
                  public plat::TableViewDelegate,
                  public IGPLoginMissionSink {
public:
    // Tags of the buttons and the first page dot.
    static constexpr int kBackTag = 0;
    static constexpr int kRefreshTag = 1;
    static constexpr int kBankTag = 21;
    static constexpr int kPayTag = 23;
    static constexpr int kFirstDotTag = 50;
    // The refresh animation's marker: no second one starts while it plays.
    static constexpr int kRefreshAnimationTag = 5;

    static RoomLayer* create();
    RoomLayer();
    ~RoomLayer() override;
    const char* className() const override { return "RoomLayer"; }
    bool init() override;

    // The message server's answers (RoomScene passes them on).
    void onUpdateServerList(void* data, int size);
    void onMatchRoomInfo(void* data, int size);

    void enterGame(int index);
    virtual void onLoadServerScene();
    void onTableViewClick(plat::Ref* sender, unsigned event);
    void onRoomClick(plat::Ref* sender);
    void showRefreshAnimation();
    void onRefreshCallBack();
    void onUserScoreRoom(plat::Ref* object);

    // ScrollViewDelegate / TableViewDelegate
    void didScroll(plat::ScrollView* view) override;
    void didZoom(plat::ScrollView* view) override { (void)view; }
    void cellTouched(plat::TableView* table, plat::TableViewCell* cell) override;
    // TableViewDataSource
    plat::Size cellSize(plat::TableView* table) override;
    plat::TableViewCell* cellAtIndex(plat::TableView* table, unsigned idx) override;
    unsigned numberOfCells(plat::TableView* table) override;
    // IGPLoginMissionSink
    void onScoreRefresh(long long score, long long insure) override;

    void changeSliderSeleced(int index);
    void changeSliderSeleced();
    plat::Vec2 getTableViewDefalutPosition() const;
    void resetTableView();

    plat::TableView* tableView() const { return m_pTableView; }
    CGameServerItem* chosenRoom() const { return m_pChosenRoom; }
    const plat::Size& currentCellSize() const { return m_CellSize; }

private:
    void initUserInfo();
    void initMode();
    void createSliderPoint();
    // The card of a room with its three numbers, for a cell of the current cell size.
    void fillCell(plat::TableViewCell* cell, unsigned idx, CGameServerItem* room);
    void openBank();
    void openPayment();
    unsigned serverCount() const;

    std::unique_ptr<CGPLoginMission> m_pLoginMission;
    bool m_bBackPosted = false;
    CGameServerItem* m_pChosenRoom = nullptr;
    plat::TableView* m_pTableView = nullptr;  // child
    plat::Sprite* m_pTemplate = nullptr;       // child, hidden: its size is the card's
    bool m_bListTouched = false;
    plat::LabelAtlas* m_pScoreLabel = nullptr;  // children
    plat::LabelAtlas* m_pInsureLabel = nullptr;
    plat::MenuItemSprite* m_pBankItem = nullptr;
    plat::MenuItemSprite* m_pPayItem = nullptr;
    plat::Size m_CellSize;
};
