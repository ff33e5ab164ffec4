/*
 * Turns the pattern flags of a won hand into its price in fan, by testing each table entry against
 * the flags and adding up the matches. Patterns add up independently; no entry replaces another.
 */
#include "apps/devhall/room/mahjong/MahjongFan.h"

#include <algorithm>
#include <iterator>

namespace devhall {

namespace {

const MahjongFanEntry kFanTable[] = {
    {CHR_CHI_HU, 1},          {CHR_MEN_QING, 1},       {CHR_PING_HU, 1},          {CHR_DUAN_YAO, 1},
    {CHR_YI_BEI_KOU, 1},      {CHR_AN_KE, 1},          {CHR_JIAN_KE, 1},          {CHR_PENG_PENG, 2},
    {CHR_SAN_AN_KE, 2},       {CHR_SAN_LIAN_KE, 2},    {CHR_YI_QI_TONG_GUAN, 2},  {CHR_LIANG_BEI_KOU, 3},
    {CHR_HUN_YI_SE, 3},       {CHR_QI_XIAO_DUI, 4},    {CHR_HUN_LAO_TOU, 4},      {CHR_XIAO_SAN_YUAN, 4},
    {CHR_LONG_QI_DUI, 6},     {CHR_QING_YI_SE, 6},     {CHR_XIAO_SI_XI, 16},      {CHR_DA_SAN_YUAN, 16},
    {CHR_SI_AN_KE, 16},       {CHR_SI_LIAN_KE, 16},    {CHR_BAI_WAN_DAN, 16},     {CHR_XIN_GAN_XIAN, 16},
    {CHR_DA_SI_XI, 32},       {CHR_SI_GANG, 32},       {CHR_ZI_YI_SE, 32},        {CHR_QING_LAO_TOU, 32},
    {CHR_JIU_LIAN_BAO_DENG, 32},
};

}  // namespace

const MahjongFanEntry* mahjongFanTable(int& count) {
    count = static_cast<int>(std::size(kFanTable));
    return kFanTable;
}

uint16_t mahjongFanOf(const CChiHuRight& right, bool selfDrawn) {
    int fan = selfDrawn ? 1 : 0;
    for (const MahjongFanEntry& entry : kFanTable) {
        // A fresh copy for each entry, because the masking below destroys the other flags.
        CChiHuRight only = right;
        only &= entry.right;  // keeps just this flag (and clears the other word)
        if (!only.IsEmpty()) fan += entry.fan;
    }
    // CHR_QING_YI_SE with CHR_PENG_PENG on a discard gives 6 + 2 = 8. Two 32 fan patterns on a
    // self-drawn win give 65 and are cut to 64.
    return static_cast<uint16_t>(std::clamp(fan, 1, static_cast<int>(kMahjongMaxFan)));
}

}  // namespace devhall
