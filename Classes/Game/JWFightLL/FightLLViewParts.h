#pragma once
// What the source files of the Landlord table view share: the fixed places and timings of the
// table, the button groups and small sprite helpers. Main loop thread only.
#include <random>
#include <string>

#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "engine/base/Types.h"

namespace plat {
class LabelAtlas;
class Node;
class Sprite;
}  // namespace plat

namespace fightll_view {

using plat::Color3B;
using plat::Vec2;

inline const char* const kSheets[] = {
    "vm_public/pub_game.plist",
    "vm_public/pub_anim.plist",
    "vm_fight_landlords/anim_card_type1.plist",
    "vm_fight_landlords/anim_card_type2.plist",
    "vm_fight_landlords/anim_card_type3.plist",
    "vm_fight_landlords/anim_role.plist",
    "vm_fight_landlords/anim_warn.plist",
    "vm_fight_landlords/plist_element.plist",
    "vm_fight_landlords/plist_table.plist",
};

inline constexpr float kFrameDelay = 0.07f;
inline constexpr float kDealStep = 0.05f;
inline constexpr float kDealFlight = 0.1f;
inline constexpr int kDeckSize = 54;
inline constexpr int kAnimationZ = 3;

inline const Vec2 kCentre(480, 320);
inline const Vec2 kSeatPos[3] = {Vec2(0, 0), Vec2(0, 300), Vec2(960, 300)};
inline const Vec2 kDealTarget[3] = {Vec2(480, 114), Vec2(65, 360), Vec2(890, 360)};
inline const Vec2 kBottomPos[3] = {Vec2(418, 574), Vec2(480, 574), Vec2(542, 574)};
inline const Vec2 kCallPromptPos[3] = {Vec2(480, 230), Vec2(260, 350), Vec2(700, 350)};
inline const Vec2 kClockPos[3] = {Vec2(480, 260), Vec2(320, 398), Vec2(660, 398)};
inline const Vec2 kRoleMarkPos[3] = {Vec2(40, 120), Vec2(45, 62), Vec2(-45, 62)};
// Places inside the seat node of what the seat shows.
inline const Vec2 kAvatarPos[3] = {Vec2(48, 52), Vec2(65, 60), Vec2(-65, 60)};
inline const Vec2 kLocationPos[3] = {Vec2(215, 22), Vec2(65, -20), Vec2(-65, -20)};
inline const Vec2 kGameIdPos[3] = {Vec2(0, 0), Vec2(65, -46), Vec2(-65, -46)};
inline const Vec2 kDoubleMarkPos[3] = {Vec2(100, 120), Vec2(110, 110), Vec2(-110, 110)};
inline const Vec2 kTrusteeMarkPos[3] = {Vec2(100, 60), Vec2(110, 40), Vec2(-110, 40)};
inline const Vec2 kAlarmPos[3] = {Vec2(0, 0), Vec2(120, 0), Vec2(-120, 0)};
inline constexpr float kBottomScale = 0.6f;
inline const Color3B kLocationColour(234, 225, 137);

inline const int kCallingGroup[] = {CGameClientView_FightLL::kTagCallOne, CGameClientView_FightLL::kTagCallTwo,
                             CGameClientView_FightLL::kTagCallThree, CGameClientView_FightLL::kTagCallPass};
inline const int kPlayingGroup[] = {CGameClientView_FightLL::kTagPlay, CGameClientView_FightLL::kTagHint,
                             CGameClientView_FightLL::kTagPass};
inline const int kNoBiggerGroup[] = {CGameClientView_FightLL::kTagNoBigger};
inline const int kDoublingGroup[] = {CGameClientView_FightLL::kTagDouble, CGameClientView_FightLL::kTagNoDouble};

// The view's source of chance (voices, tilts, music).
std::mt19937& chance();
bool coinFlip();
// The frame name of a button state or an animation step: the base, then the number in two digits.
std::string numberedFrame(const std::string& base, int number);
// A sprite of the frame; an empty sprite when the frame is missing.
plat::Sprite* frameSprite(const std::string& name);
// A sprite that plays a frame animation once and removes itself.
void playOnce(plat::Node* parent, const std::string& name, const Vec2& at, float scale, int z);
// Scales the node down (never up) so that it is at most that wide.
void fitWidth(plat::Node* node, float maxWidth);
// An amount for the number fonts of 11 glyphs ('.' as ':').
std::string money(long amount);
// The result's score fonts: 15 glyphs from '+' ("+,-./0123456789").
plat::LabelAtlas* signedNumberLabel(const std::string& image);

}  // namespace fightll_view
