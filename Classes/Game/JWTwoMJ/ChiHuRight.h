#pragma once
// CChiHuRight: the pattern flags (fan) of a winning two-player Mahjong hand.
//
// A right value is a 32-bit number whose top four bits select one of two words and
// whose low 28 bits are the flag inside that word. Top nibble 0 names the first word,
// the top nibble of the second mask (0x10000000 unless SetMaxRightMask changed it)
// names the second word. Values whose top nibble matches no mask are not valid; the
// operators use the complement of such a value where the rules below say so
// (`right &= ~CHR_X` clears X).
//
// Threads: an object is used by one thread at a time. The mask table is shared by every
// object; it is constant from program start and only SetMaxRightMask writes it
// (atomically, so readers on other threads never race with it).
#include <atomic>
#include <cstdint>

// First-word flags.
constexpr uint32_t CHR_CHI_HU = 0x00000001;            // plain win
constexpr uint32_t CHR_MEN_QING = 0x00000002;           // IsMenQing
constexpr uint32_t CHR_PING_HU = 0x00000020;            // IsPingHu
constexpr uint32_t CHR_DUAN_YAO = 0x00000040;           // IsDuanYao
constexpr uint32_t CHR_YI_BEI_KOU = 0x00000080;         // IsYiBeiKou
constexpr uint32_t CHR_LIANG_BEI_KOU = 0x00000100;      // IsLiangBeiKou
constexpr uint32_t CHR_QI_XIAO_DUI = 0x00000200;        // IsQiXiaoDui
constexpr uint32_t CHR_LONG_QI_DUI = 0x00000400;        // IsLongQiDui
constexpr uint32_t CHR_PENG_PENG = 0x00000800;          // IsPengPeng
constexpr uint32_t CHR_SAN_AN_KE = 0x00002000;          // IsSanAnKe
constexpr uint32_t CHR_SAN_LIAN_KE = 0x00004000;        // IsSanLianKe
constexpr uint32_t CHR_HUN_LAO_TOU = 0x00040000;        // IsHunLaoTou
constexpr uint32_t CHR_HUN_YI_SE = 0x00080000;          // IsHunYiSe
constexpr uint32_t CHR_QING_YI_SE = 0x00100000;         // IsQingYiSe
constexpr uint32_t CHR_XIAO_SAN_YUAN = 0x00200000;      // IsXiaoSanYuan
constexpr uint32_t CHR_YI_QI_TONG_GUAN = 0x00400000;    // IsYiQiTongGuan
constexpr uint32_t CHR_AN_KE = 0x02000000;              // a concealed pung or kong
constexpr uint32_t CHR_JIAN_KE = 0x04000000;            // a pung or kong of 0x36 or 0x37

// Second-word flags.
constexpr uint32_t CHR_XIAO_SI_XI = 0x10000008;         // IsXiaoSiXi
constexpr uint32_t CHR_DA_SI_XI = 0x10000010;           // IsDaSiXi
constexpr uint32_t CHR_DA_SAN_YUAN = 0x10000020;        // IsDaSanYuan
constexpr uint32_t CHR_SI_AN_KE = 0x10000080;           // IsSiAnKe
constexpr uint32_t CHR_SI_LIAN_KE = 0x10000100;         // IsSiLianKe
constexpr uint32_t CHR_SI_GANG = 0x10000200;            // IsSiGang
constexpr uint32_t CHR_BAI_WAN_DAN = 0x10000400;        // IsBaiWanDan
constexpr uint32_t CHR_ZI_YI_SE = 0x10000800;           // IsZiYiSe
constexpr uint32_t CHR_QING_LAO_TOU = 0x10001000;       // IsQingLaoTou
constexpr uint32_t CHR_JIU_LIAN_BAO_DENG = 0x10008000;  // IsJiuLianBaoDeng
constexpr uint32_t CHR_XIN_GAN_XIAN = 0x10020000;       // IsXinGanXian

class CChiHuRight {
public:
    static constexpr uint32_t MASK_RIGHT_FLAGS = 0x0FFFFFFF;  // the flag bits of a value
    static constexpr uint32_t MASK_RIGHT_WORD = 0xF0000000;   // the word-selecting nibble
    static constexpr uint8_t RIGHT_WORD_COUNT = 2;

    CChiHuRight();

    // Valid r: its word gets r's flag bits, the other word 0. Invalid r with a valid
    // complement: every flag except the complement's (its word gets r's flag bits, the
    // other word all flags). Anything else leaves the rights unchanged.
    CChiHuRight& operator=(uint32_t dwRight);
    // Valid r: its word keeps only r's flags, the other word is cleared. Invalid r with a
    // valid complement: only the complement's word is masked (clears the named flags).
    CChiHuRight& operator&=(uint32_t dwRight);
    // Valid r: its flags are added to its word; invalid values are ignored.
    CChiHuRight& operator|=(uint32_t dwRight);

    bool operator==(uint32_t dwRight) const;
    bool operator==(const CChiHuRight& other) const;
    bool operator!=(uint32_t dwRight) const { return !(*this == dwRight); }
    bool operator!=(const CChiHuRight& other) const { return !(*this == other); }

    bool IsEmpty() const;
    void SetEmpty();

    // Copies both words into `buffer` when it has room for two (returns 2), else 0.
    uint8_t GetRightData(uint32_t* buffer, uint8_t cbMaxCount) const;
    // count <= 2: clears, copies `count` words and returns true; else false, unchanged.
    bool SetRightData(const uint32_t* buffer, uint8_t cbRightCount);

    // True when r's top nibble equals the top nibble of one of the two masks.
    static bool IsValidRight(uint32_t dwRight);
    // Replaces the second mask.
    static void SetMaxRightMask(uint32_t dwMaxRight);

private:
    // The word a valid value names: the second when it is at least 0x10000000 and its
    // nibble is the second mask's, else the first.
    static uint8_t WordOf(uint32_t dwRight);

    static std::atomic<uint32_t> m_dwRightMask[RIGHT_WORD_COUNT];
    uint32_t m_dwRight[RIGHT_WORD_COUNT];
};
