#pragma once
// MTData: the common payload of notifications: three unsigned numbers and three texts.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

class MTData : public plat::Ref {
public:
    // A new auto-released instance.
    static MTData* create(unsigned first = 0, unsigned second = 0, unsigned third = 0,
                          const std::string& firstText = "", const std::string& secondText = "",
                          const std::string& thirdText = "");

    uint32_t m_dwData1 = 0;
    uint32_t m_dwData2 = 0;
    uint32_t m_dwData3 = 0;
    std::string m_str1;
    std::string m_str2;
    std::string m_str3;
};
