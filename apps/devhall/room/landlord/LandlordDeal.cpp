#include "apps/devhall/room/landlord/LandlordDeal.h"

#include <sodium.h>

#include <cstdlib>
#include <utility>

#include "Game/JWFightLL/GameLogic_LL.h"

namespace devhall {

LandlordDeal CSecureLandlordDeals::nextDeal() {
    // Without a working generator no hand may be dealt at all.
    if (sodium_init() < 0) std::abort();
    LandlordDeal deal;
    for (size_t i = 0; i < deal.cards.size(); ++i) deal.cards[i] = CGameLogic_LL::m_cbCardData[i];
    for (uint32_t i = static_cast<uint32_t>(deal.cards.size()) - 1; i > 0; --i) {
        std::swap(deal.cards[i], deal.cards[randombytes_uniform(i + 1)]);
    }
    deal.firstChair = static_cast<uint16_t>(randombytes_uniform(3));
    return deal;
}

}  // namespace devhall
