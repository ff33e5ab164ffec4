// Every rule of CGameLogic_LL against the rules written out step by step, over random
// hands and plays: whole decks, repeated bytes, empty slots and other stray bytes, plays
// in the order the client holds them and shuffled.
#include "Game/JWFightLL/GameLogic_LL.h"

#include "tests/Game/JWFightLL/LiteralRules_LL.h"
#include "tests/Game/JWFightLL/PlayGenerator_LL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ll_test;

namespace {

using L = CGameLogic_LL;

std::string hex(const Cards& cards) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t card : cards) {
        if (!text.empty()) text += ' ';
        text += digits[card >> 4];
        text += digits[card & 15];
    }
    return text;
}

// Bytes of each logic value: every byte of the 256 (stray ones included).
struct ByValue {
    std::vector<uint8_t> bytes[18];
    ByValue() {
        for (int b = 0; b < 256; ++b) bytes[ll_literal::value(uint8_t(b))].push_back(uint8_t(b));
    }
};

// Random lists in three flavours: distinct deck cards; deck cards with repeats; any
// bytes. No value is held more than four times.
class Lists {
public:
    explicit Lists(uint64_t seed) : m_rng(seed) {}

    Rng& rng() { return m_rng; }

    // A play of a random type from a fresh deck, then perhaps made odd and shuffled.
    Cards play(int flavour) {
        Cards pool = fullDeck();
        shuffle(pool, m_rng);
        PlayMaker maker(pool, m_rng);
        Cards cards = maker.make(uint8_t(1 + m_rng.below(13)));
        oddify(cards, flavour);
        if (m_rng.below(4) == 0) shuffle(cards, m_rng);
        return cards;
    }

    // A hand of 1..20 cards, often built of plays so that groups and runs occur.
    Cards hand(int flavour) {
        Cards pool = fullDeck();
        shuffle(pool, m_rng);
        PlayMaker maker(pool, m_rng);
        const size_t size = 1 + m_rng.below(20);
        Cards cards;
        while (m_rng.below(3) != 0) {
            const Cards part = maker.make(uint8_t(1 + m_rng.below(13)));
            if (cards.size() + part.size() > size) break;
            cards.insert(cards.end(), part.begin(), part.end());
        }
        for (uint8_t card : pool) {
            if (cards.size() >= size) break;
            cards.push_back(card);
        }
        oddify(cards, flavour);
        shuffle(cards, m_rng);
        return cards;
    }

private:
    // Flavour 1 repeats cards, flavour 2 puts in other bytes of the same value; the held
    // count of every value stays as it was.
    void oddify(Cards& cards, int flavour) {
        if (flavour == 0 || cards.empty()) return;
        const unsigned changes = 1 + m_rng.below(3);
        for (unsigned k = 0; k < changes; ++k) {
            const size_t i = m_rng.below(unsigned(cards.size()));
            const int v = ll_literal::value(cards[i]);
            if (flavour == 1) {
                for (size_t j = 0; j < cards.size(); ++j)
                    if (j != i && ll_literal::value(cards[j]) == v) cards[i] = cards[j];
            } else {
                const auto& same = m_values.bytes[v];
                cards[i] = same[m_rng.below(unsigned(same.size()))];
            }
        }
        if (flavour == 2 && m_rng.below(3) == 0) {
            // A value that is no deck value (0x40 is 2) or an empty slot in place of a card
            // whose value is not held four times.
            const size_t i = m_rng.below(unsigned(cards.size()));
            int held[18] = {};
            for (uint8_t card : cards) ++held[ll_literal::value(card)];
            const uint8_t stray = m_rng.below(2) ? 0x40 : 0x00;
            if (held[ll_literal::value(stray)] < 4) cards[i] = stray;
        }
    }

    Rng m_rng;
    ByValue m_values;
};

TEST(LiteralRulesLL, SortAnalysisAndTypeAgreeOnAnyList) {
    L logic;
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(int(logic.GetCardLogicValue(uint8_t(b))), int(ll_literal::value(uint8_t(b)))) << b;
    Lists lists(12001);
    for (int round = 0; round < 60000; ++round) {
        const int flavour = round % 3;
        const Cards cards = round % 2 ? lists.hand(flavour) : lists.play(flavour);
        const uint8_t n = uint8_t(cards.size());
        const std::string where = "list " + hex(cards);

        for (uint8_t sortType = 0; sortType < 2; ++sortType) {
            Cards ours = cards, plain = cards;
            logic.SortCardList(ours.data(), n, sortType);
            if (sortType == 0) ll_literal::sortByValue(plain.data(), n);
            else ll_literal::sortByCount(plain.data(), n);
            ASSERT_EQ(hex(ours), hex(plain)) << where << " sort " << int(sortType);
        }

        Cards sorted = cards;
        ll_literal::sortByValue(sorted.data(), n);
        tagAnalyseResult_LL ours;
        ll_literal::Analysis plain;
        logic.AnalysebCardData(sorted.data(), n, ours);
        ll_literal::analyse(sorted.data(), n, plain);
        const uint8_t* oursData[4] = {ours.cbFourCardData, ours.cbThreeCardData, ours.cbDoubleCardData,
                                      ours.cbSignedCardData};
        const uint8_t oursCount[4] = {ours.cbFourCount, ours.cbThreeCount, ours.cbDoubleCount, ours.cbSignedCount};
        for (int g = 0; g < 4; ++g) {
            ASSERT_EQ(oursCount[g], plain.count[g]) << where << " group " << g;
            ASSERT_EQ(0, std::memcmp(oursData[g], plain.data[g], 20)) << where << " group " << g;
        }

        ASSERT_EQ(int(logic.GetCardType(cards.data(), n)), int(ll_literal::type(cards.data(), n))) << where;
    }
}

TEST(LiteralRulesLL, ComparisonAgreesOnAnyPair) {
    L logic;
    Lists lists(12002);
    int beaten = 0;
    for (int round = 0; round < 60000; ++round) {
        const int flavour = round % 3;
        Cards first = lists.play(flavour), next = lists.play(flavour);
        if (round % 5 == 0) {
            // Plays of the same length are the ones that get past the type test.
            while (next.size() != first.size()) next = lists.play(flavour);
        }
        const bool ours = logic.CompareCard(first.data(), next.data(), uint8_t(first.size()), uint8_t(next.size()));
        const bool plain = ll_literal::compare(first.data(), next.data(), int(first.size()), int(next.size()));
        ASSERT_EQ(ours, plain) << "first " << hex(first) << "\nnext " << hex(next);
        beaten += ours;
    }
    EXPECT_GT(beaten, 5000);
}

// The search names the same cards in the same order, except where the plain steps name
// none against a plane (the plane test reports found without cards, or no plane was found
// before the bombs): there a proposal must be a play of the hand that beats the table.
TEST(LiteralRulesLL, SearchAgreesOnAnyHandAndPlay) {
    L logic;
    Lists lists(12003);
    int compared = 0, planeCases = 0;
    for (int round = 0; round < 200000; ++round) {
        const int flavour = round % 3;
        const Cards hand = lists.hand(flavour);
        const Cards turn = round % 17 == 0 ? Cards() : lists.play(flavour);
        const std::string where = "hand " + hex(hand) + "\nturn " + hex(turn);

        tagOutCardResult_LL ours;
        const bool found = logic.judgeSendCard(hand.data(), uint8_t(hand.size()), turn.data(),
                                               uint8_t(turn.size()), ours, true);
        const ll_literal::Outcome plain =
            ll_literal::search(hand.data(), int(hand.size()), turn.data(), int(turn.size()));
        const Cards proposal(ours.cbResultCard, ours.cbResultCard + ours.cbCardCount);

        if (plain.planeTest || plain.planeMissed) {
            ++planeCases;
            if (!found) continue;
            Cards rest = hand;
            ASSERT_TRUE(logic.RemoveCard(proposal.data(), uint8_t(proposal.size()), rest.data(),
                                         uint8_t(rest.size()))) << where;
            ASSERT_TRUE(logic.CompareCard(turn.data(), proposal.data(), uint8_t(turn.size()),
                                          uint8_t(proposal.size()))) << where << "\nplay " << hex(proposal);
            continue;
        }
        ASSERT_EQ(found, plain.found) << where;
        ASSERT_EQ(hex(proposal), hex(Cards(plain.cards, plain.cards + plain.count))) << where;
        ++compared;
    }
    EXPECT_GT(compared, 150000);
    EXPECT_GT(planeCases, 1000);
}

TEST(LiteralRulesLL, RemovalAgreesWhereNoEmptySlotIsInvolved) {
    L logic;
    Lists lists(12004);
    for (int round = 0; round < 30000; ++round) {
        const int flavour = round % 2;   // no stray bytes: an empty slot is no card to remove
        const Cards cards = lists.hand(flavour);
        Cards remove;
        for (uint8_t card : cards)
            if (lists.rng().below(3) == 0) remove.push_back(card);
        if (round % 4 == 0 && !remove.empty()) remove[0] = uint8_t(remove[0] ^ 0x10);   // perhaps missing
        if (round % 7 == 0) remove.push_back(remove.empty() ? 0x03 : remove.back());   // perhaps once too often

        Cards ours = cards;
        const bool done = logic.RemoveCard(remove.data(), uint8_t(remove.size()), ours.data(), uint8_t(ours.size()));

        // Clear the first equal card of a copy for each card to remove; write back the rest.
        Cards copy = cards, plain = cards;
        size_t cleared = 0;
        for (uint8_t card : remove) {
            for (uint8_t& slot : copy) {
                if (slot != 0 && slot == card) {
                    slot = 0;
                    ++cleared;
                    break;
                }
            }
        }
        const bool plainDone = cleared == remove.size();
        if (plainDone) {
            size_t pos = 0;
            for (uint8_t slot : copy)
                if (slot != 0) plain[pos++] = slot;
        }
        ASSERT_EQ(done, plainDone) << hex(cards) << " - " << hex(remove);
        ASSERT_EQ(hex(ours), hex(plain)) << hex(cards) << " - " << hex(remove);
    }
}

}  // namespace
