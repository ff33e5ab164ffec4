#pragma once
// UIBank: the modal bank panel of the mode screen and the room list. Three pages: deposit
// coins from the score into the bank, withdraw them with the bank password, and an overview
// of both amounts. The typed amount is checked here; the request goes out on the panel's own
// bank mission (to the logon server of the connect information). A successful answer updates
// the global user record and posts USER_SCORE and USER_SCOREROOM; a refusal shows the hall's
// text. Leaving the stage posts BEGIN_UPDATE_ONLINE.
//
// The bank mission tells nothing of a lost connection or a server that closes: while a
// request waits the loading overlay covers the screen, and its alive time ends the wait, after
// which the player may send again.
//
// Opening it: create(), place it at kBankPosition, add it to the scene's layer, SetUILayer(0).
// Main loop thread only.
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "plaza_services/GPInsureMission.h"

namespace plat {
class EditBox;
class LabelAtlas;
class MenuItem;
class MenuItemToggle;
class Sprite;
}  // namespace plat

class ShieldLayer;

class UIBank : public plat::Node, public IGPInsureMissionSink {
public:
    enum Page { kDepositPage = 0, kWithdrawPage = 1, kOverviewPage = 2 };
    // Tags of the items; each calls onBankClick.
    enum ItemTag { kDepositTabTag = 0, kWithdrawTabTag = 1, kOverviewTabTag = 2, kOkTag = 3, kCloseTag = 5 };
    // Where an opener places the panel.
    static constexpr float kPositionX = 720, kPositionY = 450;
    // The sprite sheet of the panel and its texture, both dropped when the panel goes.
    static constexpr const char* kFrames = "vm_plaza/plist/uibank.plist";
    static constexpr const char* kTexture = "vm_plaza/plist/uibank.pvr.ccz";
    // Seconds the loading overlay waits for an answer of the hall.
    static constexpr int kAnswerWaitSeconds = 10;
    // The size of every answer body the panel reads.
    static constexpr int kAnswerSize = 140;
    // Stable names for drivers of the panel.
    static constexpr const char* kDepositBoxName = "bank_deposit_amount";
    static constexpr const char* kWithdrawBoxName = "bank_withdraw_amount";
    static constexpr const char* kPasswordBoxName = "bank_password";
    static constexpr const char* kScoreLabelName = "bank_score";
    static constexpr const char* kBankScoreLabelName = "bank_bank_score";

    static UIBank* create();
    ~UIBank() override;
    const char* className() const override { return "UIBank"; }
    bool init() override;
    void onExit() override;

    void SetUILayer(int page);
    int currentPage() const { return m_nCurPage; }
    void onBankClick(plat::Ref* sender);
    void SaveRmb();
    void OutRmb();
    bool CheckStorageGold();
    bool CheckOutGold();
    void ShowMyRmb(bool show);
    void ShowStorageRmb(bool show);
    void ShowOutRmb(bool show);
    // Redraws the two amounts from the global user record (observer of BANK_SCORE).
    void onUserScore(plat::Ref* object);

    // IGPInsureMissionSink
    void onInsureSaveSuccess(void* data, int size) override;
    void onInsureSaveError(void* data, int size) override;
    void onInsureCashSuccess(void* data, int size) override;
    void onInsureCashError(void* data, int size) override;

    plat::EditBox* depositBox() const { return m_pSaveBox; }
    plat::EditBox* withdrawBox() const { return m_pOutBox; }
    plat::EditBox* passwordBox() const { return m_pPasswordBox; }
    plat::LabelAtlas* scoreLabel() const { return m_pScoreLabel; }
    plat::LabelAtlas* bankScoreLabel() const { return m_pBankScoreLabel; }
    plat::Sprite* overviewPanel() const { return m_pTotalPanel; }
    plat::Sprite* depositPanel() const { return m_pSavePanel; }
    plat::Sprite* withdrawPanel() const { return m_pOutPanel; }
    plat::MenuItemToggle* tab(int tag) const;
    CGPInsureMission& mission() { return *m_pMission; }

private:
    UIBank();
    void addItems(plat::Node* container);
    void addBoxes();
    void showMessage(const std::string& text);
    void showKeyMessage(const char* key);
    void waitForAnswer();
    // An answer the panel reads (140 bytes) ends the wait: false for any other.
    bool endWait(const void* data, int size);
    // Takes the amounts of a success answer into the user record and tells the screens.
    void takeAmounts(const void* data);

    int m_nCurPage = kDepositPage;
    plat::MenuItemToggle* m_pSaveTab = nullptr;  // children
    plat::MenuItemToggle* m_pOutTab = nullptr;
    plat::MenuItemToggle* m_pTotalTab = nullptr;
    plat::MenuItem* m_pOkItem = nullptr;
    plat::Sprite* m_pTotalPanel = nullptr;
    plat::Sprite* m_pSavePanel = nullptr;
    plat::Sprite* m_pOutPanel = nullptr;
    plat::LabelAtlas* m_pScoreLabel = nullptr;
    plat::LabelAtlas* m_pBankScoreLabel = nullptr;
    plat::EditBox* m_pSaveBox = nullptr;
    plat::EditBox* m_pOutBox = nullptr;
    plat::EditBox* m_pPasswordBox = nullptr;
    ShieldLayer* m_pShield = nullptr;  // on the running scene, removed on leaving the stage
    std::unique_ptr<CGPInsureMission> m_pMission;
};
