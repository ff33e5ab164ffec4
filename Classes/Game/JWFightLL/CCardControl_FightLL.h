#pragma once
// CCardControl_FightLL: the cards of one view chair of the Fight the Landlord table (0 the
// local player at the bottom, 1 left, 2 right): the hand slots in display order, the hand's
// sprites (faces for the local player, backs for the others), the cards played onto the
// table, the card-type image of the last play and, for the left and right players, the
// remaining-card sign. Main loop thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace plat {
class Label;
class LabelAtlas;
class Sprite;
}  // namespace plat

class CGameLogic_LL;
class CGameClientView_FightLL;

// One hand slot: raised (0/1), sent (0/1), card byte.
struct tagHandSlot_LL {
    uint8_t cbRaised;
    uint8_t cbSent;
    uint8_t cbCard;
};

class CCardControl_FightLL : public plat::Node {
public:
    static constexpr int kSlotCount = 20;
    static constexpr uint8_t kCardBack = 0x41;
    static constexpr int kDealtCount = 17;  // cards of each hand before the bottom cards
    // Sort types of the local hand.
    enum : int { kSortByGroups = 0, kSortByValue = 1 };
    // Kinds of createHandCard.
    enum : int { kKindLocal = 1, kKindLeftBacks = 2, kKindRightBacks = 3 };

    static CCardControl_FightLL* create(int viewChair, CGameClientView_FightLL* view, CGameLogic_LL* logic);
    const char* className() const override { return "CCardControl_FightLL"; }
    bool init(int viewChair, CGameClientView_FightLL* view, CGameLogic_LL* logic);

    // Writes count cards into slots 0.., or with count 3 and bottom set into slots 17..19;
    // both flags of the written slots are cleared.
    void setMyHandCard(const uint8_t cards[], int count, bool bottom);
    // The next dealt card of the slots appears (kind 1 face up and the hand sorted, 2 and 3
    // a back of the left or right player).
    void createHandCard(int kind);
    // The landlord's three bottom cards join the hand (the local hand is sorted again), once a
    // hand; while the deal still runs they join after its seventeenth card.
    void createLLGetCard(const uint8_t cards[3]);
    // Lays a play (or, with final set, the remaining cards at the game end) on the table.
    void createSendCard(int view, int landlordView, const uint8_t cards[], int count, bool final);
    // The last play of a restored game, without sound or removal from the hand.
    void offLineSendCard(int view, int landlordView, const uint8_t cards[], int count);
    // Removes the played cards, clears the rocket flag and hides the card-type image.
    void DeleteSendCard();
    // The card-type image of the chair (an empty name hides it).
    void showSendCardType(int view, const std::string& image);
    // The remaining-card sign and number of side 1 (left) or 2 (right).
    void showSurplusCount(int side);
    // Sort type 1, no cards, no slots, no sprites.
    void RestartAndReset();

    // Local hand: raised flags, layout, selection.
    void setSortType(int type);
    int getSortType() const { return m_nSortType; }
    void SortHand();
    void ShowCardList();
    void lowerAll();
    void raiseCards(const uint8_t cards[], int count);
    // The raised cards in display order.
    std::vector<uint8_t> raisedCards() const;
    // Every raised card is marked as sent; the raised cards in display order.
    std::vector<uint8_t> takeRaisedForSending();
    // The card bytes of the hand in display order.
    std::vector<uint8_t> handCards() const;
    int handCount() const { return static_cast<int>(m_handSprites.size()); }

    // Touch selection (positions in this node's space, which is the design area).
    bool touchBegan(const plat::Vec2& point);
    void touchMoved(const plat::Vec2& point);
    void touchEnded();

    plat::Sprite* handSprite(int index) const;
    const std::vector<plat::Sprite*>& handSprites() const { return m_handSprites; }
    const std::vector<plat::Sprite*>& sentSprites() const { return m_sentSprites; }
    const tagHandSlot_LL& slot(int index) const { return m_slots[index]; }
    int dealtCount() const { return m_nDealt; }
    plat::Sprite* typeImage() const { return m_pTypeImage; }
    plat::Sprite* surplusSign() const { return m_pSurplus; }
    plat::LabelAtlas* surplusLabel() const { return m_pSurplusLabel; }
    int backCount() const { return static_cast<int>(m_backSprites.size()); }

    // Display order of cards (larger first; the small joker before the twos).
    static void SortCardList(uint8_t cards[], int count);
    // A sprite of the card's cell in the card sheet (0x41 and bytes off the sheet: the back).
    static plat::Sprite* createCardSprite(uint8_t card);

private:
    void layoutBacks();
    void layoutSent(bool restored);
    void updateSurplus();
    void markRange();
    void takeBottomCards();

    int m_nViewChair = 0;
    CGameClientView_FightLL* m_pView = nullptr;  // the parent's parent, not owned
    CGameLogic_LL* m_pLogic = nullptr;           // owned by the controller
    int m_nSortType = kSortByValue;
    int m_nDealt = 0;
    tagHandSlot_LL m_slots[kSlotCount] = {};
    uint8_t m_cbBottom[3] = {};
    bool m_bBottomPending = false;  // decided during the deal
    bool m_bBottomTaken = false;
    std::vector<plat::Sprite*> m_handSprites;  // children, display order (local hand)
    std::vector<plat::Sprite*> m_backSprites;  // children (left, right)
    std::vector<plat::Sprite*> m_sentSprites;  // children
    plat::Sprite* m_pTypeImage = nullptr;      // child
    plat::Sprite* m_pSurplus = nullptr;        // child
    plat::LabelAtlas* m_pSurplusLabel = nullptr;  // child
};
