// The controller's life, the message dispatch, the deferral while the table is not ready and
// the scenes.
#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"

#include <cstring>

#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GameKinds.h"
#include "room/ClientKernel.h"

using namespace twomj;

namespace {
constexpr float kSceneFadeSeconds = 0.5f;
constexpr int kWaitTitleTag = 9001;
constexpr int kFreeSceneSize = sizeof(CMD_S_StatusFree);
constexpr int kPlaySceneSize = sizeof(CMD_S_StatusPlay);
}  // namespace

CClientDlg_TwoMJ* CClientDlg_TwoMJ::create() { return plat::createNode<CClientDlg_TwoMJ>(); }

CClientDlg_TwoMJ::CClientDlg_TwoMJ() = default;

CClientDlg_TwoMJ::~CClientDlg_TwoMJ() {
    // The view can outlive this object when a scene still holds it, so its back pointer is cleared
    // before the reference is given up. Otherwise a later callback would reach a destroyed
    // controller.
    if (m_pGameClientView) {
        m_pGameClientView->setController(nullptr);
        m_pGameClientView->release();
    }
}

bool CClientDlg_TwoMJ::init() {
    if (!plat::Node::init()) return false;
    // StartGameClient returns nothing, so success is read from the pointer it sets.
    StartGameClient();
    return m_pGameClientView != nullptr;
}

void CClientDlg_TwoMJ::StartGameClient() {
    // A second call keeps the first view. That keeps one retain here matched by the one release in
    // the destructor.
    if (m_pGameClientView) return;
    m_pGameClientView = CGameClientView_TwoMJ::create();
    if (!m_pGameClientView) return;
    m_pGameClientView->retain();
    m_pGameClientView->setController(this);
    setMyChair();
}

// Needs the view made by StartGameClient. The view becomes a child of the new scene, not of this
// node, and the controller keeps its own reference beside the scene's.
bool CClientDlg_TwoMJ::SetupGameClient() {
    if (!m_pGameClientView) return false;
    setMyChair();
    plat::Scene* scene = plat::Scene::create();
    scene->addChild(m_pGameClientView);
    plat::Director::getInstance()->pushScene(plat::TransitionFade::create(kSceneFadeSeconds, scene));
    return true;
}

void CClientDlg_TwoMJ::ResetGameClient() {}

void CClientDlg_TwoMJ::CloseGameClient() {
    if (m_pGameClientView) m_pGameClientView->SendExitGame();
}

bool CClientDlg_TwoMJ::OnEventLookonMode(void*, int) { return true; }

void CClientDlg_TwoMJ::onEnter() {
    plat::Node::onEnter();
    // A node can be entered more than once, and the tag keeps a second title from being added.
    if (getChildByTag(kWaitTitleTag)) return;
    plat::Sprite* title = plat::Sprite::create("WAIT_TITLE.png");
    if (!title) return;
    const plat::Size win = plat::Director::getInstance()->getWinSize();
    title->setPosition(plat::Vec2(win.width / 2, win.height / 2));
    title->setVisible(false);
    addChild(title, 0, kWaitTitleTag);
}

void CClientDlg_TwoMJ::onExit() {
    plat::Node::onExit();
    plat::TextureCache::getInstance()->removeUnusedTextures();
}

size_t CClientDlg_TwoMJ::deferredCount() const {
    // Game over has a single slot, so it adds at most one: two discards, one result and a game
    // over give 4.
    return m_OutCardQueue.size() + m_OperateResultQueue.size() + (m_bHasGameOver ? 1 : 0);
}

// --- dispatch --------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::OnEventGameMessage(int sub, void* data, int size) {
    // An empty message may carry a null pointer, but a message with a size may not. The handlers
    // below rely on this pairing.
    if (!m_pGameClientView || size < 0 || (size > 0 && !data)) return false;
    const bool ready = m_pGameClientView->isTableReady();
    // Copies the bytes, since the message must last beyond this call, and returns true so that a
    // deferred message counts as handled.
    const auto keep = [&](std::deque<DeferredMessage>& queue) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        queue.push_back(DeferredMessage{sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    };
    IClientKernel* kernel = IClientKernel::get();
    switch (sub) {
        case SUB_S_GAME_START:
            if (size != int(sizeof(CMD_S_GameStart))) return false;
            if (kernel) kernel->SetIsPlaying(true);
            return OnGameStart(data, size);
        case SUB_S_OUT_CARD:
            // The size is tested before deferring because replayDeferred ignores what the handlers
            // return. A bad message is refused now instead of vanishing later.
            if (size != int(sizeof(CMD_S_OutCard))) return false;
            return ready ? OnPlayerSendCard(data, size) : keep(m_OutCardQueue);
        case SUB_S_SEND_CARD:
            return sendMJ(data, size);
        case SUB_S_LISTEN_CARD:
            return waitForHu(data, size);
        case SUB_S_OPERATE_NOTIFY:
            return promptForSelect(data, size);
        case SUB_S_OPERATE_RESULT:
            if (size != int(sizeof(CMD_S_OperateResult))) return false;
            return ready ? selectResult(data, size) : keep(m_OperateResultQueue);
        case SUB_S_GAME_END:
            if (size != int(sizeof(CMD_S_GameEnd))) return false;
            // The playing flag drops on arrival, even if the result is shown later. onGameOver
            // tests the table itself and keeps its own copy, so this case has no queue.
            if (kernel) kernel->SetIsPlaying(false);
            return onGameOver(data, size);
        case SUB_S_TRUSTEE:
            return onTrustee(data, size);
        case SUB_S_TIME_LIMIT:
            return onTimeLimit(data, size);
        // These are accepted without action, which sets them apart from unknown numbers, for which
        // the result is false.
        case SUB_S_IGNORED_108:
        case SUB_S_IGNORED_109:
        case SUB_S_IGNORED_1000:
        case SUB_S_IGNORED_1001:
            return true;
        default:
            return false;
    }
}

bool CClientDlg_TwoMJ::OnEventSceneMessage(unsigned char gameStatus, bool lookon, void* data, int size) {
    if (!m_pGameClientView || size < 0 || (size > 0 && !data)) return false;
    // The chair comes first because switchChair depends on it for everything placed on the table.
    setMyChair();
    if (gameStatus == GS_MJ_FREE) {
        if (size != kFreeSceneSize) return false;
        CMD_S_StatusFree free{};
        std::memcpy(&free, data, sizeof(free));
        CGameClientView_TwoMJ* view = m_pGameClientView;
        if (free.cbTrial == 1) {
            view->setTryPlay(true, free.lTrialScore);
            view->ChangeMyGold();
            view->showTryPlayImg();
        }
        // Must precede the replay: onGameOver would otherwise find the table not ready and store
        // its message again.
        view->setTableReady(true);
        replayDeferred();
        // A seated player at a waiting table is ready for the next hand: the table starts a
        // hand only when both chairs are.
        IClientKernel* kernel = IClientKernel::get();
        // A spectator holds no seat in the hand and so sends no ready.
        if (kernel && !lookon) kernel->SendUserReady(nullptr, 0);
        return true;
    }
    if (gameStatus == GS_MJ_PLAY || gameStatus == GS_MJ_WAIT) return onPlayGoOn(data, size);
    return false;
}

void CClientDlg_TwoMJ::replayDeferred() {
    // Taken out first: a replayed message may itself change the queues.
    std::deque<DeferredMessage> discards;
    std::deque<DeferredMessage> results;
    discards.swap(m_OutCardQueue);
    results.swap(m_OperateResultQueue);
    std::vector<uint8_t> gameOver;
    // The flag is copied and cleared together with the body, so a game over stored again during
    // the replay is not wiped afterwards.
    const bool hasGameOver = m_bHasGameOver;
    gameOver.swap(m_GameOverMessage);
    m_bHasGameOver = false;
    // The handlers are called directly, not through OnEventGameMessage, so a replayed discard or
    // result cannot be queued again.
    for (DeferredMessage& message : discards) OnPlayerSendCard(message.body.data(), int(message.body.size()));
    for (DeferredMessage& message : results) selectResult(message.body.data(), int(message.body.size()));
    if (hasGameOver) onGameOver(gameOver.data(), int(gameOver.size()));
}

void CClientDlg_TwoMJ::seatUsers() {
    if (m_pGameClientView) m_pGameClientView->setmySeat();
}
