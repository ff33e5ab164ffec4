/*
 * Draws and tracks the cards of one seat at the table: face-up cards that can be touched for view
 * chair 0, a fan of card backs with a counter for chairs 1 and 2, and the cards last played by the
 * seat. The first m_nDealt entries of m_slots are the local hand; SortHand reorders them and
 * ShowCardList rebuilds one sprite per slot, so slot i and hand sprite i must stay in step. Cards
 * are stored by setMyHandCard, revealed one at a time by createHandCard, joined by the three
 * bottom cards and removed by createSendCard. Touches write drag marks into the shared logic
 * object, and lifting the finger turns them into raised flags. RestartAndReset must run between
 * hands, because the bottom cards are accepted once until it clears their flags.
 */
#include "Game/JWFightLL/CCardControl_FightLL.h"

#include <algorithm>
#include <random>

#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "game_base/CardCells.h"
#include "game_base/NumberText.h"
#include "game_base/SoundHelpers.h"

using namespace plat;

namespace {

const char* const kCardSheet = "vm_fight_landlords/poker_ll.png";
const Color3B kGrey(166, 166, 166);
const Color3B kWhite(255, 255, 255);
const Color3B kYellow(255, 255, 0);

// Hand cards stand 38 apart but answer touches over 30, so the touch areas of two neighbours never
// overlap. The last card, which nothing covers, answers over its full width.
constexpr float kHandX = 470, kHandLoweredY = 114, kHandRaisedY = 134, kHandStep = 38;
constexpr float kSliceWidth = 30;
constexpr float kSentStep = 25;
constexpr int kSentRow = 7;
constexpr float kSentScale = 0.64f, kRestoredScale = 0.6f;

// The position tables are indexed by view chair, so the chair must be 0, 1 or 2.
const Vec2 kBacksCentre[3] = {Vec2(0, 0), Vec2(200, 318), Vec2(712, 318)};
const Vec2 kSentFirstRow[3] = {Vec2(480, 240), Vec2(250, 420), Vec2(560, 420)};
constexpr float kSecondRowY = 385, kRightRowEnd = 710;
const Vec2 kTypeImage[3] = {Vec2(480, 200), Vec2(330, 360), Vec2(615, 360)};

// Gives the order in which cards are shown: 3 is lowest with key 2, a king has 12, an ace wraps
// from 0 to 13 and a two from 1 to 14. 0x4E shares key 14 with the twos; SortCardList then
// compares high nibbles, and its 4 places it before suits 0 to 3.
int displayKey(uint8_t card) {
    if (card == 0x4E) return 14;
    if (card == 0x4F) return 15;
    int key = (card & 0x0F) - 1;
    return key < 2 ? key + 13 : key;
}

// One generator, seeded on first use, serves the controls of all seats, so it must not be drawn
// from by two threads at once.
std::mt19937& tiltSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

}  // namespace

// Returns an autoreleased node, so the caller has to add it to a parent or retain it. A failed
// init releases the half-built object and gives null.
CCardControl_FightLL* CCardControl_FightLL::create(int viewChair, CGameClientView_FightLL* view,
                                                   CGameLogic_LL* logic) {
    auto* control = new CCardControl_FightLL();
    if (!control->init(viewChair, view, logic)) {
        control->release();
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool CCardControl_FightLL::init(int viewChair, CGameClientView_FightLL* view, CGameLogic_LL* logic) {
    if (!Node::init()) return false;
    m_nViewChair = viewChair;
    m_pView = view;
    m_pLogic = logic;
    m_pTypeImage = Sprite::createWithSpriteFrameName("point.png");
    // An empty sprite stands in for a missing frame, which lets the other methods use m_pTypeImage
    // without a null test.
    if (!m_pTypeImage) m_pTypeImage = Sprite::create();
    m_pTypeImage->setPosition(kTypeImage[viewChair]);
    m_pTypeImage->setVisible(false);
    addChild(m_pTypeImage, 30);
    // Only the other two seats get a counter. Its label may also fail to load, so later code tests
    // both pointers before using them.
    if (viewChair != 0) {
        const Vec2 centre = kBacksCentre[viewChair];
        m_pSurplus = Sprite::createWithSpriteFrameName("surplus.png");
        if (!m_pSurplus) m_pSurplus = Sprite::create();
        m_pSurplus->setPosition(centre + Vec2(28, 0));
        m_pSurplus->setVisible(false);
        addChild(m_pSurplus, 25);
        m_pSurplusLabel = pfCreateLabelAtlas("vm_altas_font/landlords_num_08.png", 1);
        if (m_pSurplusLabel) {
            m_pSurplusLabel->setPosition(centre + Vec2(38, 0));
            m_pSurplusLabel->setAnchorPoint(Vec2(0, 0.5f));
            m_pSurplusLabel->setColor(kYellow);
            m_pSurplusLabel->setVisible(false);
            addChild(m_pSurplusLabel, 26);
        }
    }
    return true;
}

// Bubble sort into descending display order, with equal keys ordered by descending high nibble.
// Each pass sinks the lowest remaining card to the end, so the next pass can stop one place
// earlier; a count of 0 or 1 changes nothing.
void CCardControl_FightLL::SortCardList(uint8_t cards[], int count) {
    for (int pass = 0; pass + 1 < count; ++pass) {
        for (int i = 0; i + 1 < count - pass; ++i) {
            const int a = displayKey(cards[i]), b = displayKey(cards[i + 1]);
            if (a < b || (a == b && (cards[i] >> 4) < (cards[i + 1] >> 4))) std::swap(cards[i], cards[i + 1]);
        }
    }
}

Sprite* CCardControl_FightLL::createCardSprite(uint8_t card) {
    Texture2D* sheet = TextureCache::getInstance()->addImage(kCardSheet);
    if (!sheet) return Sprite::create();
    const float w = sheet->contentSize().width / 13, h = sheet->contentSize().height / 5;
    int column = pfGetCardImgX(card), row = pfGetCardImgY(card);
    // A byte that maps outside the 13 by 5 sheet is drawn with the first cell of the last row, so
    // the rectangle never leaves the texture.
    if (column < 0 || column >= 13 || row < 0 || row >= 5) column = 0, row = 4;
    return Sprite::createWithTexture(sheet, Rect(column * w, row * h, w, h));
}

// Stores cards without showing them: m_nDealt is unchanged, and a slot becomes part of the hand
// only when createHandCard counts it. Three cards flagged as bottom cards go to slots 17 onward,
// behind the dealt ones; other calls fill from slot 0. The count is clipped to the slots left.
void CCardControl_FightLL::setMyHandCard(const uint8_t cards[], int count, bool bottom) {
    const int first = (bottom && count == 3) ? 17 : 0;
    count = std::max(0, std::min(count, kSlotCount - first));
    for (int i = 0; i < count; ++i) m_slots[first + i] = tagHandSlot_LL{0, 0, cards[i]};
}

// Lands one dealt card. For the local hand it reveals the next stored slot and sorts it in; for
// another seat it adds one back. A full hand ignores the call.
void CCardControl_FightLL::createHandCard(int kind) {
    if (m_nDealt >= kSlotCount) return;
    if (kind == kKindLocal) {
        ++m_nDealt;
        SortHand();
    } else {
        const char* frame = kind == kKindLeftBacks ? "pocket_card_left.png" : "pocket_card_right.png";
        Sprite* back = Sprite::createWithSpriteFrameName(frame);
        if (!back) back = Sprite::create();
        addChild(back, static_cast<int>(m_backSprites.size()));
        m_backSprites.push_back(back);
        ++m_nDealt;
        layoutBacks();
        updateSurplus();
    }
    // The landlord was decided while the cards were still flying: the bottom cards join now.
    if (m_bBottomPending && m_nDealt == kDealtCount) takeBottomCards();
}

void CCardControl_FightLL::createLLGetCard(const uint8_t cards[3]) {
    if (m_bBottomTaken || m_bBottomPending) return;  // once a hand
    // The three cards are copied because they may have to wait for the deal to end, long after
    // this call has returned.
    std::copy(cards, cards + 3, m_cbBottom);
    // Slots past m_nDealt still hold cards that have not landed, and taking the bottom cards now
    // would overwrite them. createHandCard picks them up when the count reaches kDealtCount.
    if (m_nDealt < kDealtCount) {
        m_bBottomPending = true;
        return;
    }
    takeBottomCards();
}

void CCardControl_FightLL::takeBottomCards() {
    // Cleared before any card is added: the backs below go through createHandCard, which would
    // otherwise see the pending flag and could enter this method again.
    m_bBottomPending = false;
    m_bBottomTaken = true;
    if (m_nViewChair == 0) {
        if (m_nDealt > kSlotCount - 3) return;
        for (int i = 0; i < 3; ++i) m_slots[m_nDealt + i] = tagHandSlot_LL{0, 0, m_cbBottom[i]};
        m_nDealt += 3;
        SortHand();
        return;
    }
    for (int i = 0; i < 3; ++i) createHandCard(m_nViewChair == 1 ? kKindLeftBacks : kKindRightBacks);
}

// Reorders the dealt slots by value or by group size, then redraws. Slots still waiting past
// m_nDealt are left alone.
void CCardControl_FightLL::SortHand() {
    uint8_t cards[kSlotCount];
    for (int i = 0; i < m_nDealt; ++i) cards[i] = m_slots[i].cbCard;
    SortCardList(cards, m_nDealt);
    if (m_nSortType == kSortByGroups && m_pLogic) {
        tagAnalyseResult_LL groups = {};
        m_pLogic->AnalysebCardData(cards, static_cast<uint8_t>(m_nDealt), groups);
        int at = 0;
        // Appends one group list in display order. With fours, threes, pairs and singles taken in
        // turn, a hand of A K K 3 3 3 becomes 3 3 3 K K A. The bound on `at` keeps the result
        // within the dealt cards.
        auto take = [&](const uint8_t* data, int n) {
            uint8_t part[kSlotCount];
            std::copy(data, data + n, part);
            SortCardList(part, n);
            for (int i = 0; i < n && at < m_nDealt; ++i) cards[at++] = part[i];
        };
        take(groups.cbFourCardData, groups.cbFourCount * 4);
        take(groups.cbThreeCardData, groups.cbThreeCount * 3);
        take(groups.cbDoubleCardData, groups.cbDoubleCount * 2);
        take(groups.cbSignedCardData, groups.cbSignedCount);
    }
    // The raised flags follow their cards.
    tagHandSlot_LL old[kSlotCount];
    std::copy(m_slots, m_slots + m_nDealt, old);
    // Each old slot may be claimed once, so two equal card bytes keep their own flags instead of
    // both copying the first one's.
    bool used[kSlotCount] = {};
    for (int i = 0; i < m_nDealt; ++i) {
        for (int j = 0; j < m_nDealt; ++j) {
            if (!used[j] && old[j].cbCard == cards[i]) {
                used[j] = true;
                m_slots[i] = old[j];
                break;
            }
        }
    }
    ShowCardList();
}

// Throws away the face sprites and builds new ones from the slots, so pointers obtained earlier
// from handSprite no longer belong to the hand. Other seats have no faces and return at once.
void CCardControl_FightLL::ShowCardList() {
    if (m_nViewChair != 0) return;
    for (Sprite* sprite : m_handSprites) removeChild(sprite);
    m_handSprites.clear();
    const int n = m_nDealt;
    for (int i = 0; i < n; ++i) {
        Sprite* face = createCardSprite(m_slots[i].cbCard);
        face->setAnchorPoint(Vec2(0, 0.5f));
        // Centres the row around kHandX using whole-number halving. With 17 cards the left edges
        // run from 470 - 8 * 38 = 166 to 470 + 8 * 38 = 774.
        face->setPosition(kHandX + kHandStep * static_cast<float>(i - n / 2),
                          m_slots[i].cbRaised ? kHandRaisedY : kHandLoweredY);
        face->setName("ll_card_" + std::to_string(i));
        addChild(face, i);
        m_handSprites.push_back(face);
    }
}

// Spreads the backs alternately to both sides of the first. For chair 1 the offsets are (0, 0),
// (4, 7.8), (-4, -7.8), (8, 15.6); chair 2 mirrors x. A position depends only on the index, so
// adding or removing the last back moves no other.
void CCardControl_FightLL::layoutBacks() {
    const Vec2 centre = kBacksCentre[m_nViewChair];
    const float side = m_nViewChair == 1 ? 1.0f : -1.0f;
    for (size_t k = 0; k < m_backSprites.size(); ++k) {
        const float fk = static_cast<float>(k);
        const Vec2 offset = (k % 2 == 0) ? Vec2(-side * 2 * fk, -3.9f * fk)
                                         : Vec2(side * (2 * fk + 2), 3.9f * (fk + 1));
        m_backSprites[k]->setPosition(centre + offset);
    }
}

// Refreshes the number and hides the counter at zero, but never makes it visible; showSurplusCount
// does that. The counter therefore stays hidden while the first cards are dealt.
void CCardControl_FightLL::updateSurplus() {
    if (m_nViewChair == 0 || !m_pSurplus) return;
    const int count = backCount();
    if (m_pSurplusLabel) m_pSurplusLabel->setString(std::to_string(count));
    if (count == 0) {
        m_pSurplus->setVisible(false);
        if (m_pSurplusLabel) m_pSurplusLabel->setVisible(false);
    }
}

void CCardControl_FightLL::showSurplusCount(int side) {
    (void)side;
    if (m_nViewChair == 0 || !m_pSurplus) return;
    const bool any = backCount() > 0;
    m_pSurplus->setVisible(any);
    if (m_pSurplusLabel) {
        m_pSurplusLabel->setString(std::to_string(backCount()));
        m_pSurplusLabel->setVisible(any);
    }
}

// Shows a play and takes its cards out of the hand. `view` must be this control's own chair, since
// it selects between slots and backs while the layout uses m_nViewChair. With `final` set the
// cards are grey, and the deal, low-card alarm, announcement and landlord mark are left out.
void CCardControl_FightLL::createSendCard(int view, int landlordView, const uint8_t cards[], int count, bool final) {
    count = std::max(0, std::min(count, static_cast<int>(kSlotCount)));
    // The view is told to end the deal before the hand is read, since the removal below works only
    // on cards already counted in m_nDealt.
    if (m_pView && !final) m_pView->finishDeal();
    pfPlayEffect("sounds/landlord/send_card.mp3");
    for (Sprite* sprite : m_sentSprites) removeChild(sprite);
    m_sentSprites.clear();

    int handLeft = 0;
    if (view != 0) {
        // The other seats' cards are unknown here, so only the number of backs falls. They go from
        // the end of the list, and a count larger than the hand stops at zero.
        for (int i = 0; i < count && !m_backSprites.empty(); ++i) {
            removeChild(m_backSprites.back());
            m_backSprites.pop_back();
        }
        handLeft = backCount();
        updateSurplus();
        if (m_pView) {
            if (!final && handLeft >= 1 && handLeft <= 3) m_pView->startAlarm(view);
            if (handLeft == 0) m_pView->stopAlarm(view);
        }
        m_nDealt = handLeft;
    } else {
        tagHandSlot_LL kept[kSlotCount];
        int keptCount = 0;
        // Each played card marks at most one slot, so playing one of two equal bytes leaves the
        // other. A card that is not in the hand is ignored.
        bool gone[kSlotCount] = {};
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < m_nDealt; ++i) {
                if (!gone[i] && m_slots[i].cbCard == cards[c]) {
                    gone[i] = true;
                    break;
                }
            }
        }
        for (int i = 0; i < m_nDealt; ++i) {
            // Whole slots are kept, so a card that was raised but not played stays raised.
            if (!gone[i]) kept[keptCount++] = m_slots[i];
        }
        std::fill(m_slots, m_slots + kSlotCount, tagHandSlot_LL{});
        std::copy(kept, kept + keptCount, m_slots);
        m_nDealt = keptCount;
        ShowCardList();
        handLeft = keptCount;
    }

    uint8_t sorted[kSlotCount];
    std::copy(cards, cards + count, sorted);
    SortCardList(sorted, count);
    for (int i = 0; i < count; ++i) {
        Sprite* face = createCardSprite(sorted[i]);
        if (final) face->setColor(kGrey);
        addChild(face, 10 + i);
        m_sentSprites.push_back(face);
    }
    layoutSent(false);
    if (view == landlordView && !final && !m_sentSprites.empty()) {
        if (Sprite* mark = Sprite::createWithSpriteFrameName("mark_landlord_card.png")) {
            mark->setPosition(76, 103);
            // The mark is a child of the last, topmost card and so follows its scale and tilt.
            m_sentSprites.back()->addChild(mark);
        }
    }
    if (!final && handLeft >= 1 && handLeft <= 3 && m_pView) m_pView->playLandLordEffect(view, "_only_", handLeft);
    // After the local player's rocket the next lead is free. Another player's rocket stays the
    // play to beat: the hall still gives the others their turns, and nothing beats it.
    if (view == 0 && m_pLogic && m_pLogic->m_bRocketJustPlayed && m_pView) m_pView->clearLastRoundHistory();
}

// Puts back a play already on the table. Unlike createSendCard it makes no sound and leaves the
// hand, the backs, the alarm and the round history as they are.
void CCardControl_FightLL::offLineSendCard(int view, int landlordView, const uint8_t cards[], int count) {
    count = std::max(0, std::min(count, static_cast<int>(kSlotCount)));
    for (Sprite* sprite : m_sentSprites) removeChild(sprite);
    m_sentSprites.clear();
    uint8_t sorted[kSlotCount];
    std::copy(cards, cards + count, sorted);
    SortCardList(sorted, count);
    for (int i = 0; i < count; ++i) {
        Sprite* face = createCardSprite(sorted[i]);
        addChild(face, 10 + i);
        m_sentSprites.push_back(face);
    }
    layoutSent(true);
    if (view == landlordView && !m_sentSprites.empty()) {
        if (Sprite* mark = Sprite::createWithSpriteFrameName("mark_landlord_card.png")) {
            mark->setPosition(76, 103);
            m_sentSprites.back()->addChild(mark);
        }
    }
}

// Chair 0 gets one centred row. The other seats get seven cards in the first row and the rest in a
// second one below it.
void CCardControl_FightLL::layoutSent(bool restored) {
    const int n = static_cast<int>(m_sentSprites.size());
    std::uniform_int_distribution<int> tilt(-6, 5);
    for (int i = 0; i < n; ++i) {
        Vec2 at;
        if (m_nViewChair == 0) {
            at = Vec2(kSentFirstRow[0].x + kSentStep * static_cast<float>(i - n / 2), kSentFirstRow[0].y);
        } else if (i < kSentRow) {
            at = Vec2(kSentFirstRow[m_nViewChair].x + kSentStep * static_cast<float>(i), kSentFirstRow[m_nViewChair].y);
        } else if (m_nViewChair == 1) {
            at = Vec2(kSentFirstRow[1].x + kSentStep * static_cast<float>(i - kSentRow), kSecondRowY);
        } else {
            // The second row of chair 2 is aligned right, ending at 710 where a full first row
            // ends (560 + 6 * 25). With ten cards, the last three stand at 660, 685 and 710.
            at = Vec2(kRightRowEnd - kSentStep * static_cast<float>(n - 1 - i), kSecondRowY);
        }
        m_sentSprites[i]->setPosition(at);
        m_sentSprites[i]->setScale(restored ? kRestoredScale : kSentScale);
        m_sentSprites[i]->setRotation(static_cast<float>(tilt(tiltSource())));
    }
}

void CCardControl_FightLL::DeleteSendCard() {
    for (Sprite* sprite : m_sentSprites) removeChild(sprite);
    m_sentSprites.clear();
    if (m_pLogic) m_pLogic->m_bRocketJustPlayed = false;
    m_pTypeImage->setVisible(false);
}

void CCardControl_FightLL::showSendCardType(int view, const std::string& image) {
    (void)view;
    // An unknown or empty name hides the image, so the type of an earlier play cannot remain on
    // show.
    if (image.empty() || !m_pTypeImage->setSpriteFrameByName(image)) {
        m_pTypeImage->setVisible(false);
        return;
    }
    m_pTypeImage->setVisible(true);
}

// Returns the control to an empty hand sorted by value. Sprites leave the node before their lists
// are cleared, because the lists are the only record of which children to remove.
void CCardControl_FightLL::RestartAndReset() {
    m_nSortType = kSortByValue;
    m_nDealt = 0;
    m_bBottomPending = m_bBottomTaken = false;
    std::fill(m_slots, m_slots + kSlotCount, tagHandSlot_LL{});
    m_pTypeImage->setVisible(false);
    for (Sprite* sprite : m_handSprites) removeChild(sprite);
    for (Sprite* sprite : m_backSprites) removeChild(sprite);
    for (Sprite* sprite : m_sentSprites) removeChild(sprite);
    m_handSprites.clear();
    m_backSprites.clear();
    m_sentSprites.clear();
    if (m_pSurplus) m_pSurplus->setVisible(false);
    if (m_pSurplusLabel) m_pSurplusLabel->setVisible(false);
}

void CCardControl_FightLL::setSortType(int type) {
    m_nSortType = type;
    SortHand();
}

// Moves the existing sprites instead of rebuilding them; flags and heights have to change together
// because ShowCardList later places cards by their flags.
void CCardControl_FightLL::lowerAll() {
    for (int i = 0; i < m_nDealt; ++i) m_slots[i].cbRaised = 0;
    for (size_t i = 0; i < m_handSprites.size(); ++i) m_handSprites[i]->setPositionY(kHandLoweredY);
}

// Raises every slot whose byte occurs in the list and leaves the others as they are, so call
// lowerAll first when only these cards should stand up.
void CCardControl_FightLL::raiseCards(const uint8_t cards[], int count) {
    for (int i = 0; i < m_nDealt && i < handCount(); ++i) {
        if (std::find(cards, cards + count, m_slots[i].cbCard) == cards + count) continue;
        m_slots[i].cbRaised = 1;
        m_handSprites[i]->setPositionY(kHandRaisedY);
    }
}

std::vector<uint8_t> CCardControl_FightLL::raisedCards() const {
    std::vector<uint8_t> raised;
    for (int i = 0; i < m_nDealt; ++i) {
        if (m_slots[i].cbRaised) raised.push_back(m_slots[i].cbCard);
    }
    return raised;
}

// Flags the raised cards as sent and returns them. They stay in the hand, still raised, until
// createSendCard removes them.
std::vector<uint8_t> CCardControl_FightLL::takeRaisedForSending() {
    for (int i = 0; i < m_nDealt; ++i) {
        if (m_slots[i].cbRaised) m_slots[i].cbSent = 1;
    }
    return raisedCards();
}

std::vector<uint8_t> CCardControl_FightLL::handCards() const {
    std::vector<uint8_t> cards;
    for (int i = 0; i < m_nDealt; ++i) cards.push_back(m_slots[i].cbCard);
    return cards;
}

Sprite* CCardControl_FightLL::handSprite(int index) const {
    return index >= 0 && index < handCount() ? m_handSprites[index] : nullptr;
}

bool CCardControl_FightLL::touchBegan(const Vec2& point) {
    if (!m_pLogic) return false;
    const int n = handCount();
    for (int i = 0; i < n; ++i) {
        Sprite* card = m_handSprites[i];
        const Size size(card->getContentSize().width * card->getScaleX(),
                        card->getContentSize().height * card->getScaleY());
        const float width = (i == n - 1) ? size.width : kSliceWidth;
        // The sprite's anchor is at its left edge and half its height. The area starts there and
        // reaches from 0.325 of the height below that point to 0.675 above it.
        const Rect hit(card->getPositionX(), card->getPositionY() - 0.325f * size.height, width, size.height);
        if (hit.containsPoint(point)) {
            m_pLogic->m_nTouchBeganIndex = i;
            // Old marks are cleared over the whole array, not just the current hand, so none
            // survive from a longer hand.
            std::fill(m_pLogic->m_bDragMark, m_pLogic->m_bDragMark + CGameLogic_LL::MAX_COUNT, false);
            m_pLogic->m_bDragMark[i] = true;
            markRange();
            return true;
        }
    }
    return false;
}

void CCardControl_FightLL::touchMoved(const Vec2& point) {
    const int n = handCount();
    if (!m_pLogic || n == 0) return;
    // The hand can shrink during a drag, when cards are played, so the starting index is pulled
    // back into range before it is used.
    int s = std::min(m_pLogic->m_nTouchBeganIndex, n - 1);
    s = std::max(s, 0);
    m_pLogic->m_nTouchBeganIndex = s;
    const float x = point.x;
    bool* mark = m_pLogic->m_bDragMark;
    if (x < m_handSprites[s]->getPositionX()) {
        // Dragging left marks a card when its right neighbour begins beyond x, meaning its visible
        // strip reaches the finger. With left edges 394, 432, 470, 508, a start on card 2 and x =
        // 440, cards 1 and 2 are marked. The last card has no neighbour and is marked separately.
        for (int i = 0; i < n; ++i) mark[i] = i <= s && i + 1 < n && m_handSprites[i + 1]->getPositionX() > x;
        if (s == n - 1) mark[s] = true;
    } else {
        // Dragging right marks cards from the start up to the last whose left edge is at or before
        // x. Marks are recomputed in full, so moving back releases cards.
        for (int i = 0; i < n; ++i) mark[i] = i >= s && m_handSprites[i]->getPositionX() <= x;
    }
    markRange();
}

// Uses m_pLogic without a test; callers must have checked it.
void CCardControl_FightLL::markRange() {
    for (int i = 0; i < handCount(); ++i) m_handSprites[i]->setColor(m_pLogic->m_bDragMark[i] ? kGrey : kWhite);
}

void CCardControl_FightLL::touchEnded() {
    const int n = handCount();
    if (!m_pLogic || n == 0) return;
    const int s = std::max(0, std::min(m_pLogic->m_nTouchBeganIndex, n - 1));
    bool* mark = m_pLogic->m_bDragMark;
    // The starting card counts even without any movement, so a plain tap toggles it.
    mark[s] = true;
    for (int i = 0; i < n; ++i) {
        if (mark[i]) {
            m_slots[i].cbRaised = m_slots[i].cbRaised ? 0 : 1;
            m_handSprites[i]->setPositionY(m_slots[i].cbRaised ? kHandRaisedY : kHandLoweredY);
        }
        mark[i] = false;
        m_handSprites[i]->setColor(kWhite);
    }
    // Called after all flags have changed, so the view judges the finished selection.
    if (m_pView) m_pView->checkSendCardEnable();
}
