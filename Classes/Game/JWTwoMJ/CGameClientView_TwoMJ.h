#pragma once
// CGameClientView_TwoMJ: the table layer of the two-player Mahjong game (kind 2005).
//
// Besides drawing the table it keeps most of the hand state the controller CClientDlg_TwoMJ
// reads and writes (the local tile-count array, both players' melds, the flags below), turns
// touches on the local hand into selections and discards (one tap raises a tile, a second tap
// on the raised tile discards it), offers the operation buttons, lays the melds, voices tiles
// and operations, runs the clock, shows the dice and the settlement. It owns three tile
// controls: the local hand (view chair 0), the opponent's hand (view chair 1) and the wall.
//
// Positions are given in the 960 x 640 design area and scaled by the window's width / 960 and
// height / 640. Main loop thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/CCardControl_TwoMJ.h"
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"
#include "game_base/IBaseClientView.h"

namespace plat {
class Menu;
class MenuItem;
class Sprite;
class LabelAtlas;
class LabelTTF;
}  // namespace plat

class CClientDlg_TwoMJ;

class CGameClientView_TwoMJ : public IBaseClientView {
public:
    static constexpr int kGameKind = 2005;
    static constexpr int kTouchPriority = -10;
    static constexpr float kHandBandY = 93;       // the hand band's vertical centre (design)

    // Button tags.
    enum Tag {
        kTagAgain = 66,
        kTagLeave = 67,
        kTagCloseResult = 68,
        kTagTrustee = 71,
        kTagTrusteeCancel = 72,
        kTagTing = 74,
        kTagHu = 75,
        kTagGiveUp = 76,
        kTagChiLeft = 77,
        kTagChiCenter = 78,
        kTagChiRight = 79,
        kTagPeng = 80,
        kTagGangFirst = 81,
        kTagGangLast = 84,
    };
    // ShowTingHuQi bits.
    enum TingHuQiBit { kShowGiveUp = 1, kShowTing = 2, kShowHu = 4 };

    static CGameClientView_TwoMJ* create();
    CGameClientView_TwoMJ();
    ~CGameClientView_TwoMJ() override;
    const char* className() const override { return "CGameClientView_TwoMJ"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The controller (not retained; it owns the view).
    void setController(CClientDlg_TwoMJ* dlg) { m_pDlg = dlg; }
    CClientDlg_TwoMJ* controller() const { return m_pDlg; }

    // --- called by the controller ------------------------------------------------------------
    void DrawItem();
    void RestartGameResetData();
    void ShowStartMenu(bool show);
    void ShowAuxiliaryMenu(bool show);
    void ShowDiceAnimationVelmora(const uint16_t dice[2]);
    void ShowDiceAnimationVelmora(int dice1, int dice2);
    void ShowSpriteAfterDiceAnimate();
    void ShowBanker(int viewChair);
    void CreateUserHead(int gender, int viewChair);
    // The seats' location texts and game ids from the room's users.
    void setmySeat();
    // The local player's gold label from the user record (or the trial value).
    void ChangeMyGold();
    void showTryPlayImg();
    void ShowTingHuQi(int bits);
    // kind 0, 1, 2: chow with the tile lowest, in the middle, highest (tags 77, 78, 79).
    void createChiBtn(int kind, uint8_t tile);
    void createPengBtn(uint8_t tile);
    void createGangBtn(uint8_t tile);
    void playerSellectPrompt(int operateView, int provideView, uint8_t code, uint8_t tile);
    void playCardValueVoice(int viewChair, uint8_t tile);
    void playOprateVoice(int viewChair, const std::string& word);
    void ShowKeHuCard(const uint8_t tiles[CGameLogic_TwoMJ::MAX_INDEX]);
    void isTrusteeShow(int viewChair, bool on);
    void ShowSelfTrusteeButton(bool show);
    void ShowClockWhichChairGoOn(int viewChair);
    void HideClockWhichChairOver(int viewChair);
    void ShowTimeLimit(int viewChair, int seconds);
    // Starts / stops the one-second clock callback.
    void scheduleClock();
    void unscheduleClock();
    bool isClockScheduled() const;
    void OnGameTimeOnPlayerSelect(float dt);
    // scores in view order; value: the 16-bit value of the game-over message at offset 19.
    void SettleAccounts(int provideView, const int32_t scores[2], int value, uint8_t tile);
    void ShowSettleAccounts();
    void resetOperate();

    // --- tile controls (forwarded to the control of the view chair) --------------------------
    CCardControl_TwoMJ* handControl(int viewChair) const { return m_pHand[viewChair & 1]; }
    CCardControl_TwoMJ* wallControl() const { return m_pWall; }
    void createCenterCard();                       // from the stored dice and banker
    void GoOnCenterCard(int leftCount, int kongCount);
    int playerDrawCardFromCenter();                // honours and clears *draw from the wall's end*
    void setHandCard(const uint8_t* tiles, int count);
    // A tile joins view chair v's hand (the drawn tile when asDrawn); each draw of a hand
    // after the deal takes a tile off the wall.
    void createHandCard(int viewChair, uint8_t tile, bool asDrawn);
    void createSendCard(int viewChair, uint8_t tile);
    // Restored game: v's discards and hand.
    void offLineSendCard(int viewChair, const uint8_t* tiles, int count);
    void offLineHandCard(int viewChair, const uint8_t* tiles, int count);
    void changeHandCardDown(int viewChair);
    void ShowEndCard(const uint8_t* tiles, int count, uint8_t tile, int64_t score);
    void createChiHuCard(int viewChair, uint8_t tile);
    // Shows the melds of both view chairs from the view's records (a restored game).
    void showWeaves();

    // --- hand state (the controller reads and writes it) -------------------------------------
    uint8_t* cardIndex() { return m_cbCardIndex; }
    const uint8_t* cardIndex() const { return m_cbCardIndex; }
    tagWeaveItem* weaveItems(int viewChair) { return m_WeaveItem[viewChair & 1]; }
    uint8_t& weaveCount(int viewChair) { return m_cbWeaveCount[viewChair & 1]; }
    uint8_t getSelectedCard() const { return m_cbSelectedCard; }
    void setSelectedCard(uint8_t tile) { m_cbSelectedCard = tile; }
    // Discards that make the hand ready (34 entries by tile index, 0 = none).
    uint8_t* tingDiscards() { return m_cbTingDiscard; }
    bool hasTingDiscard() const;

    bool isTableReady() const { return m_bTableReady; }
    void setTableReady(bool ready) { m_bTableReady = ready; }
    bool isLocalReadyDeclared() const { return m_bLocalReady; }
    void setLocalReadyDeclared(bool on) { m_bLocalReady = on; }
    bool isDiscardDeclaresReady() const { return m_bDiscardReady; }
    void setDiscardDeclaresReady(bool on) { m_bDiscardReady = on; }
    bool isLocalTrustee() const { return m_bLocalTrustee; }
    void setLocalTrustee(bool on) { m_bLocalTrustee = on; }
    bool isTrusteeAllowed() const { return m_bTrusteeAllowed; }
    void setTrusteeAllowed(bool on) { m_bTrusteeAllowed = on; }
    bool isKongFromPrompt() const { return m_bKongFromPrompt; }
    void setKongFromPrompt(bool on) { m_bKongFromPrompt = on; }
    bool isDrawFromEnd() const { return m_bDrawFromEnd; }
    void setDrawFromEnd(bool on) { m_bDrawFromEnd = on; }

    int32_t getCellScore() const { return m_lCellScore; }
    void setCellScore(int32_t score) { m_lCellScore = score; }
    bool isTryPlay() const { return m_bTryPlay; }
    int32_t getTryPlayValue() const { return m_lTryPlayValue; }
    void setTryPlay(bool trial, int32_t value) { m_bTryPlay = trial; m_lTryPlayValue = value; }
    int getBankerView() const { return m_nBankerView; }
    void setBankerView(int viewChair) { m_nBankerView = viewChair; }
    int getDice(int index) const { return m_nDice[index & 1]; }
    void setDice(int dice1, int dice2) { m_nDice[0] = dice1; m_nDice[1] = dice2; }
    int getLeftCardCount() const { return m_nLeftCardCount; }
    void setLeftCardCount(int count) { m_nLeftCardCount = count; }
    int getUserSex(int viewChair) const { return m_nSex[viewChair & 1]; }
    void setUserSex(int viewChair, int sex) { m_nSex[viewChair & 1] = sex; }
    int64_t getMyGold() const { return m_lMyGold; }
    void setMyGold(int64_t gold) { m_lMyGold = gold; }
    int64_t getMinScore() const { return m_lMinScore; }
    void setMinScore(int64_t score) { m_lMinScore = score; }

    // --- touches and buttons -----------------------------------------------------------------
    bool onTouchBegan(plat::Touch* touch) override;
    void onTouchEnded(plat::Touch* touch) override;
    void keyBackClicked() override;
    void backCallback(plat::Ref* item);
    void readyCallback(plat::Ref* item);
    // The not-enough-gold box's answer: the player leaves.
    void noGoldCallback(plat::Node* node);
    void onColorChangeCallback() override;
    // The match button of a match room: the room's ranking panel.
    void showMatchInfo(plat::Ref* sender, unsigned event);

    plat::Menu* operatePanel() const { return m_pOperateMenu; }
    plat::Menu* tingHuQiMenu() const { return m_pTingHuQiMenu; }

private:
    void buildStatusFrames();
    void buildButtons();
    void startFreshPanel();
    void addOperateButton(int tag, const char* panelFrame, const uint8_t* tiles, int count, const char* name);
    void onTingButton();
    void onChiPengButton(uint8_t code);
    void onGangButton(int tag);
    void onGiveUpButton();
    void onTrusteeButton();
    void leaveTable();
    void discardTile(int index, bool asReady);
    // After a chow or pung of the selected tile: the discards that would make the hand ready.
    void refreshTingAfterMeld(uint8_t code);
    void addWeave(int viewChair, uint8_t kind, uint8_t centre, uint8_t provider, const uint8_t* tiles, int count);
    void showSettleNumbers(bool selfDrawn, const int32_t scores[2], int value);
    void afterSettleAnimation();
    int handBandHit(const plat::Vec2& designPoint) const;
    plat::Vec2 design(float x, float y) const;    // design point -> window point
    plat::Vec2 toDesign(const plat::Vec2& windowPoint) const;

    CClientDlg_TwoMJ* m_pDlg = nullptr;
    CCardControl_TwoMJ* m_pHand[2] = {nullptr, nullptr};  // children
    CCardControl_TwoMJ* m_pWall = nullptr;                 // a child
    plat::Node* m_pTable = nullptr;                        // the scaled design-area root
    plat::Menu* m_pMainMenu = nullptr;
    plat::Menu* m_pTingHuQiMenu = nullptr;
    plat::Menu* m_pOperateMenu = nullptr;
    plat::MenuItem* m_pTrusteeItem = nullptr;
    plat::MenuItem* m_pTrusteeCancelItem = nullptr;
    plat::MenuItem* m_pAgainItem = nullptr;
    plat::Sprite* m_pStatus[2] = {nullptr, nullptr};
    plat::Sprite* m_pClock[2] = {nullptr, nullptr};
    plat::LabelAtlas* m_pClockNumber[2] = {nullptr, nullptr};
    plat::LabelAtlas* m_pGold = nullptr;
    plat::Node* m_pSettlePanel = nullptr;
    int m_nOperateSlots = 0;
    int m_nGangButtons = 0;
    uint8_t m_cbGangTiles[4] = {};

    uint8_t m_cbCardIndex[CGameLogic_TwoMJ::MAX_INDEX] = {};
    tagWeaveItem m_WeaveItem[2][CGameLogic_TwoMJ::MAX_WEAVE] = {};
    uint8_t m_cbWeaveCount[2] = {};
    uint8_t m_cbSelectedCard = 0;
    uint8_t m_cbTingDiscard[CGameLogic_TwoMJ::MAX_INDEX] = {};
    std::vector<int> m_TingRaised;   // hand indexes raised by the ready button
    bool m_bTableReady = false;
    bool m_bLocalReady = false;
    bool m_bDiscardReady = false;
    bool m_bLocalTrustee = false;
    bool m_bTrusteeAllowed = false;
    bool m_bKongFromPrompt = false;
    bool m_bDrawFromEnd = false;
    bool m_bHandDown = false;
    bool m_bKeHuShown = false;
    bool m_bTurnStartedAtOneSecond = false;
    int32_t m_lCellScore = 0;
    bool m_bTryPlay = false;
    int32_t m_lTryPlayValue = 0;
    int m_nBankerView = 0;
    int m_nDice[2] = {1, 1};
    int m_nLeftCardCount = 0;
    int m_nSex[2] = {1, 1};
    int64_t m_lMyGold = 0;
    int64_t m_lMinScore = 0;
    bool m_bMatchRoom = false;
    plat::Node* m_pMatchButton = nullptr;  // a child, in a match room
    int m_nClockView = -1;
    int m_nClockSeconds = 0;
};
