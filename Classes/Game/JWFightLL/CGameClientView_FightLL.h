#pragma once
// CGameClientView_FightLL: the table layer of Fight the Landlord on a 960 x 640 design area
// (origin bottom left). It draws the table, the three seats, the operation buttons, the
// clock, the bottom cards and the result; it turns touches on the local hand into raised
// cards and button presses into the controller's commands; and it plays the game's
// animations and voices. It holds one card control per view chair (0 the local player at
// the bottom, 1 left, 2 right) and reads and writes the hand state kept in the rules object.
//
// The buttons the player taps carry stable names (ll_call_1..3, ll_call_pass, ll_double,
// ll_no_double, ll_hint, ll_play, ll_pass, ll_no_bigger, ll_trustee, ll_cancel_trustee,
// ll_sort_num, ll_sort_size, ll_last_round, ll_continue, ll_exit); hand card i is ll_card_<i>.
//
// Main loop thread only.
#include <cstdint>
#include <string>

#include "game_base/IBaseClientView.h"

namespace plat {
class LabelAtlas;
class LabelTTF;
class Menu;
class MenuItem;
class MenuItemSprite;
class Scene;
class Sprite;
}  // namespace plat

class CCardControl_FightLL;
class CClientDlg_FightLL;
class CGameLogic_LL;
class IClientKernel;
class SingleCard;

class CGameClientView_FightLL : public IBaseClientView {
public:
    // Button tags.
    enum : int {
        kTagCallOne = 0, kTagCallTwo = 1, kTagCallThree = 2, kTagCallPass = 3,
        kTagHint = 7, kTagPass = 8, kTagPlay = 9, kTagNoBigger = 10,
        kTagTrustee = 12, kTagCancelTrustee = 13, kTagSortNum = 14, kTagSortSize = 15,
        kTagLastRound = 17, kTagDouble = 18, kTagNoDouble = 19,
    };
    // Button groups of setBtnsStatus.
    enum : int { kGroupCalling = 100, kGroupDoubling = 101, kGroupPlaying = 102 };
    // Touches of the hand are taken at this priority.
    static constexpr int kTouchPriority = -10;
    static constexpr int kHideCallPrompt = -11;

    // A scene holding a new view bound to the controller and the rules object.
    static plat::Scene* scene(CClientDlg_FightLL* dlg, CGameLogic_LL* logic);
    static CGameClientView_FightLL* create(CClientDlg_FightLL* dlg, CGameLogic_LL* logic);
    CGameClientView_FightLL();
    ~CGameClientView_FightLL() override;
    const char* className() const override { return "CGameClientView_FightLL"; }
    bool init(CClientDlg_FightLL* dlg, CGameLogic_LL* logic);
    void onEnter() override;
    // The match button's tap: the ranking of the current room.
    void showMatchInfo(plat::Ref* sender, unsigned event);
    void onExit() override;

    // ---- called by the controller ----
    void RestartGameResetData();
    void setSeatInfo();
    void updateUserInfo();
    void refreshMyGoldInfo();
    void setBottomScore();
    void refreshDoubleCount();
    void addDoubleOnce();
    void ShowMulripleFlag(int view);
    void TurnSendCard();
    // A deal still flying ends at once: every hand shows its seventeen cards (a turn to play or
    // a play during the deal needs the whole hand).
    void finishDeal();
    void ShowChairScore(int view, int score);
    void ShowSelectLLScore(int view);
    void showLandLordFlag(int landlordView);
    void ShowLLGetCard(const uint8_t bottom[3]);
    void showReverseLandlordCards();
    void AfterOffLineCenterCardShow(const uint8_t bottom[3]);
    void setBtnsStatus(int group, bool show);
    void hideAllCardOperateBtn();
    void checkSendCardEnable();
    void ShowNoBiggerCard(bool flag);
    void ShowTimeClock(int view, int seconds);
    void HideClockWhichChairOver(int view);
    void ShowAuxiliaryMenu(bool flag);
    void playRoleAnimation(int view, const std::string& action);
    void playerSellectPrompt(int view, int type, uint8_t firstCard);
    void showSpring(int view, bool anti);
    void showResultAnimate();
    void showResultInfo();
    void setPlayerTrusteeStatus(int view, bool flag);
    void ReselectCard();
    void ShowPrompt(const uint8_t cards[], int count);
    void showTryPlayImg();
    void showSendCardType(int view, const std::string& image);
    void showCardTypeAnimation(int type);
    void playLandLordEffect(int view, const std::string& word, int n);
    void clearLastRoundHistory();
    void startAlarm(int view);
    void stopAlarm(int view);
    CCardControl_FightLL* getCardControl(int view) const;

    // ---- buttons ----
    void backCallback(plat::Ref* sender);
    void continueCallback(plat::Ref* sender);
    // The not-enough-gold popup's answer: leaves the game.
    void leaveForGold(plat::Node* node);
    void sortCallback(plat::Ref* sender);
    void openLastRound();
    // The 1 s clock (re-armed by each ShowTimeClock).
    void updateClock(float dt);

    // ---- touches of the local hand ----
    bool onTouchBegan(plat::Touch* touch) override;
    void onTouchMoved(plat::Touch* touch) override;
    void onTouchEnded(plat::Touch* touch) override;
    void onTouchCancelled(plat::Touch* touch) override;

    // ---- what tests and the autopilot read ----
    plat::MenuItem* button(int tag) const;
    plat::Sprite* clock() const { return m_pClock; }
    plat::LabelAtlas* clockLabel() const { return m_pClockLabel; }
    plat::Node* resultNode() const { return m_pResultNode; }
    plat::LabelTTF* continueLabel() const { return m_pContinueLabel; }
    plat::Node* seat(int view) const { return m_pSeat[view]; }
    SingleCard* bottomCard(int i) const { return m_pBottomCard[i]; }
    plat::Sprite* callPrompt(int view) const { return m_pCallPrompt[view]; }
    plat::Sprite* waitPrompt() const { return m_pWaitCall; }
    plat::Sprite* trusteeBanner() const { return m_pTrusteeBanner; }
    plat::Sprite* noBiggerBanner() const { return m_pNoBiggerBanner; }
    plat::Sprite* roleMark(int view) const { return m_pRoleMark[view]; }
    plat::Sprite* doubleMark(int view) const { return m_pDoubleMark[view]; }
    plat::Sprite* trusteeMark(int view) const { return m_pTrusteeMark[view]; }
    plat::Sprite* alarmLight(int view) const { return m_pAlarm[view]; }
    plat::Sprite* readyMarker() const { return m_pReady; }
    plat::Sprite* tryPlayBadge() const { return m_pTryPlay; }
    plat::LabelAtlas* multipleLabel() const { return m_pMultipleLabel; }
    plat::LabelAtlas* baseScoreLabel() const { return m_pBaseScoreLabel; }
    plat::LabelAtlas* goldLabel() const { return m_pGoldLabel; }
    int sexOf(int view) const { return m_nSex[view]; }
    CClientDlg_FightLL* owner() const { return m_pDlg; }
    CGameLogic_LL* logic() const { return m_pLogic; }

private:
    // The controller's kernel (the process's without a controller).
    IClientKernel* gameKernel() const;
    void showClockSeconds(int view, int seconds);
    void DrawTable();
    void DrawItem();
    void drawButtons();
    void drawResultNode();
    void drawSeat(int view);
    plat::MenuItemSprite* addButton(plat::Menu* menu, int tag, const std::string& frames, const plat::Vec2& pos,
                                    bool hasDisabled, const std::string& name);
    void showGroup(const int tags[], int count, bool show);
    void dealOne(int index);
    void removeFlyingCards();
    void revealBottomCard(int index);
    void hideAllButtons();

    CClientDlg_FightLL* m_pDlg = nullptr;  // the owner, not owned
    CGameLogic_LL* m_pLogic = nullptr;     // owned by the controller
    CCardControl_FightLL* m_pCardControl[3] = {};
    plat::Node* m_pSeat[3] = {};
    plat::Sprite* m_pAvatar[3] = {};
    plat::LabelTTF* m_pLocation[3] = {};
    plat::LabelAtlas* m_pGameId[3] = {};
    plat::Sprite* m_pRoleMark[3] = {};
    plat::Sprite* m_pDoubleMark[3] = {};
    plat::Sprite* m_pTrusteeMark[3] = {};
    plat::Sprite* m_pAlarm[3] = {};
    plat::Sprite* m_pRoleSprite[3] = {};
    plat::Sprite* m_pCallPrompt[3] = {};
    int m_nSex[3] = {};
    SingleCard* m_pBottomCard[3] = {};
    plat::Sprite* m_pClock = nullptr;
    plat::LabelAtlas* m_pClockLabel = nullptr;
    plat::Sprite* m_pWaitCall = nullptr;
    plat::Sprite* m_pTryPlay = nullptr;
    plat::Sprite* m_pReady = nullptr;
    plat::Sprite* m_pTrusteeBanner = nullptr;
    plat::Sprite* m_pNoBiggerBanner = nullptr;
    plat::LabelAtlas* m_pMultipleLabel = nullptr;
    plat::LabelAtlas* m_pBaseScoreLabel = nullptr;
    plat::LabelAtlas* m_pGoldLabel = nullptr;
    plat::Menu* m_pButtonMenu = nullptr;
    plat::Menu* m_pAuxMenu = nullptr;
    plat::Node* m_pResultNode = nullptr;
    plat::Node* m_pResultPanel = nullptr;
    plat::LabelTTF* m_pContinueLabel = nullptr;
    plat::MenuItem* m_pButtons[20] = {};
    bool m_bTouchTaken = false;
    bool m_bDealing = false;
};
