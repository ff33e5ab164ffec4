#pragma once
// Where a Landlord hand's cards and first caller come from. The table draws every hand from
// libsodium's generator (randombytes_uniform), never from the clock or a seeded generator, so
// no hand can be foreseen; tests hand the table a scripted source instead.
#include <array>
#include <cstdint>

namespace devhall {

struct LandlordDeal {
    std::array<uint8_t, 54> cards{};  // chair 0 gets [0..17), chair 1 [17..34), chair 2 [34..51), bottom [51..54)
    uint16_t firstChair = 0;          // the chair that calls first
};

class ILandlordDealSource {
public:
    virtual ~ILandlordDealSource() = default;
    virtual LandlordDeal nextDeal() = 0;
};

// A fresh Fisher-Yates shuffle of the deck per hand, and a random first chair.
class CSecureLandlordDeals : public ILandlordDealSource {
public:
    LandlordDeal nextDeal() override;
};

}  // namespace devhall
