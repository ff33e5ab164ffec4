// The decomposition and the win check against the same rules written out in their
// plainest form (every combination of candidate melds tried in lexicographic order, the
// patterns read off every item), on random hands of any counts: the items must be the
// same bytes in the same order, and the rights the same words.
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "TwoMJTestSupport.h"

namespace {

using L = CGameLogic_TwoMJ;
// Both sides of each comparison use this object: the plain version takes tile conversion, the
// tiles of a meld and the pattern predicates from it. What it writes out for itself is the search,
// the order of steps and the way rights are combined.
const L kLogic;
constexpr int kIndexes = L::MAX_INDEX;

// For both kinds centre is the tile at index, because a chow is listed by its lowest tile; index
// is kept for taking the tiles out.
struct Candidate {
    uint8_t kind, centre, index;
};

// Step by step: candidates, then every k-combination, each checked by removing its tiles.
bool PlainAnalyse(const uint8_t counts[], const tagWeaveItem weaves[], int weaveCount,
                  std::vector<tagAnalyseItem>& items) {
    int n = 0;
    for (int i = 0; i < kIndexes; ++i) n += counts[i];
    // A pair and k melds are 3k + 2 tiles, so only 2, 5, 8, 11 and 14 pass, giving k = 0..4.
    if (n < 2 || n > 14 || (n - 2) % 3 != 0) return false;
    const int k = (n - 2) / 3;
    if (weaveCount + k > 4) return false;   // the four slots of an item
    if (k == 0) {
        for (int i = 0; i < kIndexes; ++i) {
            if (counts[i] != 2) continue;
            // With no meld in the hand, the pair must lie in the first suit or the honours. The
            // general search below sets no such limit on its pair.
            if (!(i <= 8 || (i >= 27 && i <= 33))) return false;
            tagAnalyseItem item{};
            item.cbCardEye = kLogic.SwitchToCardData(uint8_t(i));
            for (int w = 0; w < weaveCount; ++w) {
                item.cbWeaveKind[w] = weaves[w].cbWeaveKind;
                item.cbCenterCard[w] = weaves[w].cbCenterCard;
                // Here the tiles of a declared meld are copied as they were given, while the
                // general search derives them from kind and centre. The items are compared byte by
                // byte, so the difference matters if the two disagree.
                std::memcpy(item.cbCardData[w], weaves[w].cbCardData, 4);
            }
            items.push_back(item);
            return true;
        }
        return false;
    }
    std::vector<Candidate> list;
    for (int i = 0; i < kIndexes; ++i) {
        // The order of this list fixes the order of the items: rising index, the pung before the
        // chows. A count of six still gives a single pung candidate, so the same pung is not used
        // twice in one item.
        if (counts[i] >= 3) list.push_back({L::WIK_PENG, kLogic.SwitchToCardData(uint8_t(i)), uint8_t(i)});
        // Adds one entry for each copy of the chow. Counts 2, 3, 2 at faces 1 to 3 give 123 twice,
        // and the two entries count as different choices, so equal items can be listed more than
        // once.
        if (i <= 16 && i % 9 <= 6 && counts[i] > 0)
            for (int j = 1; j <= counts[i]; ++j)
                if (counts[i + 1] >= j && counts[i + 2] >= j)
                    list.push_back({L::WIK_LEFT, kLogic.SwitchToCardData(uint8_t(i)), uint8_t(i)});
    }
    const int c = int(list.size());
    // With fewer candidates than melds, the first combination 0..k-1 would already point past the
    // list.
    if (c < k) return false;
    std::vector<int> pick(static_cast<size_t>(k));
    for (int m = 0; m < k; ++m) pick[size_t(m)] = m;
    for (;;) {
        // Every combination starts from the full counts, so nothing has to be put back when one
        // fails.
        int left[kIndexes];
        for (int i = 0; i < kIndexes; ++i) left[i] = counts[i];
        bool fits = true;
        for (int m = 0; m < k && fits; ++m) {
            const Candidate& w = list[size_t(pick[size_t(m)])];
            if (w.kind == L::WIK_PENG) {
                left[w.index] -= 3;
                fits = left[w.index] >= 0;
            } else {
                for (int d = 0; d < 3; ++d) fits = --left[w.index + d] >= 0 && fits;
            }
        }
        if (fits) {
            // After k melds exactly two tiles remain. A count of 2 is therefore the pair and the
            // only tile left; two different tiles give no item.
            for (int i = 0; i < kIndexes; ++i) {
                if (left[i] != 2) continue;
                tagAnalyseItem item{};
                item.cbCardEye = kLogic.SwitchToCardData(uint8_t(i));
                for (int w = 0; w < weaveCount; ++w) {
                    item.cbWeaveKind[w] = weaves[w].cbWeaveKind;
                    item.cbCenterCard[w] = weaves[w].cbCenterCard;
                    kLogic.GetWeaveCard(weaves[w].cbWeaveKind, weaves[w].cbCenterCard, item.cbCardData[w]);
                }
                for (int m = 0; m < k; ++m) {
                    const Candidate& w = list[size_t(pick[size_t(m)])];
                    // The hand's melds follow the declared ones. The check of weaveCount + k at
                    // the top keeps the slot below 4, and unused slots stay zero from item{}.
                    item.cbWeaveKind[weaveCount + m] = w.kind;
                    item.cbCenterCard[weaveCount + m] = w.centre;
                    kLogic.GetWeaveCard(w.kind, w.centre, item.cbCardData[weaveCount + m]);
                }
                items.push_back(item);
                break;
            }
        }
        // Next combination in lexicographic order.
        int m = k - 1;
        while (m >= 0 && pick[size_t(m)] == c - k + m) --m;
        if (m < 0) break;
        // Raises the last position that still can and restarts those after it. With c = 5 and k =
        // 3, 0 3 4 is followed by 1 2 3.
        ++pick[size_t(m)];
        for (int r = m + 1; r < k; ++r) pick[size_t(r)] = pick[size_t(r - 1)] + 1;
    }
    // Items are only appended, so the caller must pass an empty vector for this answer to be
    // right.
    return !items.empty();
}

// The win check in its order of steps, with the class's pattern predicates. Seven pairs
// takes fourteen tiles with the winning one, and a hand past fourteen never wins.
uint8_t PlainChiHu(const uint8_t hand[], const tagWeaveItem weaves[], int weaveCount, uint8_t tile,
                   CChiHuRight& right, bool selfDrawn, bool winOnly) {
    // Clearing comes before the early returns, so a refused hand never keeps rights from an
    // earlier call.
    right.SetEmpty();
    if (tile == 0) return 0;
    const uint8_t t = kLogic.SwitchToCardIndex(tile);
    // Must come before the tile is added to full, where t is used as an index.
    if (t >= kIndexes) return 0;
    // Starts at 1 for the winning tile, which is not in hand.
    int total = 1;
    for (int i = 0; i < kIndexes; ++i) total += hand[i];
    if (total > 14) return 0;
    // The first of the two that applies is recorded, never both. This runs before the
    // decomposition, so a hand that is both seven pairs and four melds keeps the rights of both.
    if (kLogic.IsLongQiDui(hand, uint8_t(weaveCount), tile)) right |= winOnly ? CHR_CHI_HU : CHR_LONG_QI_DUI;
    else if (kLogic.IsQiXiaoDui(hand, uint8_t(weaveCount), tile)) right |= winOnly ? CHR_CHI_HU : CHR_QI_XIAO_DUI;
    uint8_t full[kIndexes];
    std::memcpy(full, hand, kIndexes);
    ++full[t];
    std::vector<tagAnalyseItem> items;
    PlainAnalyse(full, weaves, weaveCount, items);
    bool dragon = false, concealed = false;
    for (const tagAnalyseItem& item : items) {
        if (winOnly) continue;
        // One item adds at most the first match of this chain, but right gathers over all items,
        // so two splits of the same hand can add two of these. The tests after the chain are
        // independent of each other.
        if (kLogic.IsXiaoSiXi(item)) right |= CHR_XIAO_SI_XI;
        else if (kLogic.IsDaSiXi(item)) right |= CHR_DA_SI_XI;
        else if (kLogic.IsDaSanYuan(item)) right |= CHR_DA_SAN_YUAN;
        else if (kLogic.IsSiAnKe(item, weaves, uint8_t(weaveCount), tile, selfDrawn)) right |= CHR_SI_AN_KE;
        else if (kLogic.IsSiLianKe(item)) right |= CHR_SI_LIAN_KE;
        else if (kLogic.IsZiYiSe(item)) right |= CHR_ZI_YI_SE;
        else if (kLogic.IsQingLaoTou(item)) right |= CHR_QING_LAO_TOU;
        else if (kLogic.IsXinGanXian(item)) right |= CHR_XIN_GAN_XIAN;
        if (kLogic.IsPingHu(item)) right |= CHR_PING_HU;
        if (kLogic.IsYiBeiKou(item)) right |= CHR_YI_BEI_KOU;
        if (kLogic.IsLiangBeiKou(item)) right |= CHR_LIANG_BEI_KOU;
        if (kLogic.IsPengPeng(item)) right |= CHR_PENG_PENG;
        if (kLogic.IsSanAnKe(item, weaves, uint8_t(weaveCount), tile, selfDrawn)) right |= CHR_SAN_AN_KE;
        if (kLogic.IsSanLianKe(item)) right |= CHR_SAN_LIAN_KE;
        if (kLogic.IsHunLaoTou(item)) right |= CHR_HUN_LAO_TOU;
        if (kLogic.IsXiaoSanYuan(item)) right |= CHR_XIAO_SAN_YUAN;
        if (kLogic.IsYiQiTongGuan(item)) right |= CHR_YI_QI_TONG_GUAN;
        for (int m = 0; m < 4; ++m) {
            const uint8_t kind = item.cbWeaveKind[m];
            if (kind != L::WIK_PENG && kind != L::WIK_GANG) continue;
            if (item.cbCenterCard[m] == 0x36 || item.cbCenterCard[m] == 0x37) dragon = true;
            // Melds from the hand come after the declared ones and count as concealed here, even
            // when the winning tile was not self-drawn.
            const uint8_t exposed = m < weaveCount ? weaves[m].cbPublicCard : 0;
            if (exposed == 0) concealed = true;
        }
    }
    if (!items.empty()) {
        if (!winOnly) {
            if (kLogic.IsSiGang(weaves, uint8_t(weaveCount))) right |= CHR_SI_GANG;
            if (kLogic.IsJiuLianBaoDeng(hand, tile)) right |= CHR_JIU_LIAN_BAO_DENG;
        }
        // The plain win is recorded only if no pattern was, but under winOnly it replaces whatever
        // is there.
        if (right.IsEmpty()) right |= CHR_CHI_HU;
        if (winOnly) right = CHR_CHI_HU;
    }
    if (right.IsEmpty()) return 0;
    // These rights come last and only on a win, so none of them can turn a losing hand into a
    // winning one.
    if (!winOnly) {
        if (dragon) right |= CHR_JIAN_KE;
        if (concealed) right |= CHR_AN_KE;
        if (kLogic.IsMenQing(weaves, uint8_t(weaveCount))) right |= CHR_MEN_QING;
        if (kLogic.IsDuanYao(hand, weaves, uint8_t(weaveCount), tile)) right |= CHR_DUAN_YAO;
        if (kLogic.IsHunYiSe(hand, weaves, uint8_t(weaveCount), tile)) right |= CHR_HUN_YI_SE;
        if (kLogic.IsQingYiSe(hand, weaves, uint8_t(weaveCount), tile)) right |= CHR_QING_YI_SE;
        if (kLogic.IsBaiWanDan(hand, weaves, uint8_t(weaveCount), tile)) right |= CHR_BAI_WAN_DAN;
    }
    return 64;
}

// Random hands: a few neighbouring indexes (so that melds form), counts up to six, and
// declared melds of every kind, exposed or not.
struct Deal {
    // hand leaves out the winning tile, which is kept in tile; only the first weaveCount weaves
    // are filled.
    uint8_t hand[kIndexes] = {};
    tagWeaveItem weaves[4] = {};
    int weaveCount = 0;
    uint8_t tile = 0;
};

Deal RandomDeal(std::mt19937& rng) {
    Deal d;
    d.weaveCount = int(rng() % 5);
    static const uint8_t kinds[5] = {L::WIK_LEFT, L::WIK_CENTER, L::WIK_RIGHT, L::WIK_PENG, L::WIK_GANG};
    for (int w = 0; w < d.weaveCount; ++w) {
        const uint8_t kind = kinds[rng() % 5];
        // Kind and centre are drawn independently, so a chow may name an honour or run past the
        // end of its suit. Both sides must agree on such melds too.
        const uint8_t centre = rng() % 3 ? kLogic.SwitchToCardData(uint8_t(rng() % kIndexes))
                                         : uint8_t(0x01 + rng() % 9);
        d.weaves[w] = twomj_test::Weave(kind, centre, uint8_t(rng() % 2));
    }
    const int tiles = rng() % 3 ? 13 - 3 * d.weaveCount : int(rng() % 14);
    const int spread = 1 + int(rng() % 10);
    // Half the deals aim at the first suit: a spread of 3 gives a base of 0..6 and indexes up to
    // 8. A spread of 10 forces base 0 and reaches index 9. The other half may lie anywhere up to
    // index 33.
    const int base = rng() % 2 ? int(rng() % (10 - std::min(spread, 9))) : int(rng() % (35 - spread));
    for (int t = 0; t < tiles; ++t) {
        const int i = base + int(rng() % unsigned(spread));
        if (d.hand[i] < 6) ++d.hand[i];
    }
    // The winning tile comes from the same narrow range, so that it often completes a meld.
    d.tile = kLogic.SwitchToCardData(uint8_t(base + int(rng() % unsigned(spread))));
    return d;
}

TEST(TwoMJLiteral, DecompositionListsTheSameItemsInTheSameOrder) {
    std::mt19937 rng(1501);
    int decomposed = 0, several = 0;
    for (int round = 0; round < 200000; ++round) {
        Deal d = RandomDeal(rng);
        // The decomposition takes the hand with the winning tile already in it.
        ++d.hand[kLogic.SwitchToCardIndex(d.tile)];
        std::vector<tagAnalyseItem> ours, plain;
        const bool a = kLogic.AnalyseCard(d.hand, d.weaves, uint8_t(d.weaveCount), ours);
        const bool b = PlainAnalyse(d.hand, d.weaves, d.weaveCount, plain);
        ASSERT_EQ(a, b) << "round " << round;
        ASSERT_EQ(ours.size(), plain.size()) << "round " << round;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(0, std::memcmp(&ours[i], &plain[i], sizeof(tagAnalyseItem))) << "round " << round << " item " << i;
        decomposed += a;
        several += ours.size() > 1;
    }
    // These floors keep the comparison from passing on hands that hardly ever split, or split in
    // one way only.
    EXPECT_GT(decomposed, 10000);
    EXPECT_GT(several, 1000);
}

TEST(TwoMJLiteral, WinCheckRecordsTheSameRights) {
    std::mt19937 rng(1502);
    int wins = 0;
    for (int round = 0; round < 200000; ++round) {
        const Deal d = RandomDeal(rng);
        for (int flags = 0; flags < 4; ++flags) {
            // Bit 0 is selfDrawn and bit 1 is winOnly, so the four rounds cover every combination.
            const bool selfDrawn = flags & 1, winOnly = flags & 2;
            CChiHuRight ours, plain;
            ours = CHR_DUAN_YAO;   // cleared by the check
            const uint8_t a = kLogic.AnalyseChiHuCard(d.hand, d.weaves, uint8_t(d.weaveCount), d.tile, ours,
                                                      selfDrawn, winOnly);
            const uint8_t b = PlainChiHu(d.hand, d.weaves, d.weaveCount, d.tile, plain, selfDrawn, winOnly);
            ASSERT_EQ(a, b) << "round " << round << " flags " << flags;
            uint32_t wa[2], wb[2];
            ours.GetRightData(wa, 2);
            plain.GetRightData(wb, 2);
            ASSERT_EQ(wa[0], wb[0]) << "round " << round << " flags " << flags;
            ASSERT_EQ(wa[1], wb[1]) << "round " << round << " flags " << flags;
            // Counts winning calls, not deals: one deal can add up to four.
            wins += a != 0;
        }
    }
    EXPECT_GT(wins, 40000);
}

// The ready analysis asks the win check about every played tile of which a copy is left
// (after every discard, for a hand about to discard), on hands of any counts.
TEST(TwoMJLiteral, ReadyAnalysisAsksTheWinCheckAboutEveryTile) {
    std::mt19937 rng(1503);
    int ready = 0;
    for (int round = 0; round < 40000; ++round) {
        Deal d = RandomDeal(rng);
        // Every second round adds a tile, which turns a hand of 13 - 3w tiles into one that is
        // about to discard.
        if (round % 2) ++d.hand[kLogic.SwitchToCardIndex(d.tile)];
        int held[kIndexes];
        // Taken from the hand before any discard, so a discarded tile still counts as a used copy.
        for (int i = 0; i < kIndexes; ++i) held[i] = d.hand[i];
        for (int w = 0; w < d.weaveCount; ++w) {
            uint8_t tiles[4];
            const uint8_t n = kLogic.GetWeaveCard(d.weaves[w].cbWeaveKind, d.weaves[w].cbCenterCard, tiles);
            for (uint8_t t = 0; t < n; ++t) {
                const uint8_t i = kLogic.SwitchToCardIndex(tiles[t]);
                // Needed because a random chow can run past the last tile and give an index
                // outside the array.
                if (i < kIndexes) ++held[i];
            }
        }
        const auto played = twomj_test::PlayedIndexes();
        // Adds to waits without clearing it, so calls for several discards collect the union. The
        // return value speaks only for the hand just asked about.
        const auto waitsOf = [&](const uint8_t hand[], uint8_t waits[]) {
            bool any = false;
            for (uint8_t j : played) {
                if (held[j] >= 4) continue;
                CChiHuRight right;
                const uint8_t tile = kLogic.SwitchToCardData(j);
                if (PlainChiHu(hand, d.weaves, d.weaveCount, tile, right, true, false) != 64) continue;
                waits[j] = tile;
                any = true;
            }
            return any;
        };
        uint8_t waits[kIndexes] = {}, discards[kIndexes] = {};
        int total = 0;
        for (int i = 0; i < kIndexes; ++i) total += d.hand[i];
        bool plain = false;
        if (total % 3 == 1) {
            plain = waitsOf(d.hand, waits);
        } else if (total % 3 == 2) {
            for (uint8_t i : played) {
                if (d.hand[i] == 0) continue;
                uint8_t less[kIndexes];
                std::memcpy(less, d.hand, kIndexes);
                --less[i];
                if (!waitsOf(less, waits)) continue;
                discards[i] = kLogic.SwitchToCardData(i);
                plain = true;
            }
        }
        uint8_t out[kIndexes], hu[kIndexes];
        // The filler differs from 0 and from tile values, so the comparisons below also prove that
        // every slot is written.
        std::memset(out, 0xAA, kIndexes);
        std::memset(hu, 0xAA, kIndexes);
        const uint8_t result = kLogic.AnalyseTingCard(d.hand, d.weaves, uint8_t(d.weaveCount), out, hu);
        ASSERT_EQ(result, plain ? L::WIK_LISTEN : L::WIK_NULL) << "round " << round;
        ASSERT_EQ(0, std::memcmp(hu, waits, kIndexes)) << "round " << round;
        ASSERT_EQ(0, std::memcmp(out, discards, kIndexes)) << "round " << round;
        ready += plain;
    }
    EXPECT_GT(ready, 3000);
}

}  // namespace
