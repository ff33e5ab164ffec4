/*
 * Supplies the random draws, frame names, sprites and number labels that the table view builds on.
 * The sprite helpers chain: numberedFrame makes a name, frameSprite turns it into a sprite, and
 * playOnce animates that sprite and then drops it. The random generator is the one state kept
 * between calls.
 */
#include "Game/JWFightLL/FightLLViewParts.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "Game/JWFightLL/CLastCardShow.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/SingleCard.h"
#include "game_base/SoundHelpers.h"
#include "game_base/SystemOperateNode.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "util/IPSearch.h"

using namespace plat;

namespace fightll_view {

// Seeded once, on the first call; every later call continues the same sequence.
std::mt19937& chance() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}
bool coinFlip() { return std::uniform_int_distribution<int>(0, 1)(chance()) == 1; }

// Base "x" and number 7 give "x07.png"; a name longer than 127 characters is cut.
std::string numberedFrame(const std::string& base, int number) {
    char name[128];
    std::snprintf(name, sizeof name, "%s%02d.png", base.c_str(), number);
    return name;
}

Sprite* frameSprite(const std::string& name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : Sprite::create();
}

// Frame 1 is shown at once, so the sprite has a picture before the animation's first step.
void playOnce(Node* parent, const std::string& name, const Vec2& at, float scale, int z) {
    Sprite* sprite = frameSprite(numberedFrame(name, 1));
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    // Removal must come last in the sequence, since it takes the running sprite off its parent;
    // the closing nullptr ends the argument list.
    sprite->runAction(Sequence::create(pfCreateAnimate(name, kFrameDelay, 1),
                                       CallFuncN::create([](Node* node) { node->removeFromParent(); }), nullptr));
}

// A width of 200 with a limit of 150 gives scale 0.75. The scale is replaced, so an earlier one is
// lost.
void fitWidth(Node* node, float maxWidth) {
    const float width = node->getContentSize().width;
    node->setScale(width > maxWidth ? maxWidth / width : 1.0f);
}

std::string money(long amount) { return pfTtfToAtlas(amount, 1); }

// The texture is loaded first because the glyph width is measured from it: 300 pixels give 20 per
// glyph. Callers must handle null when the image fails to load.
LabelAtlas* signedNumberLabel(const std::string& image) {
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) return nullptr;
    return LabelAtlas::create("", image, texture->pixelsWide() / 15, texture->pixelsHigh(), '+');
}

}  // namespace fightll_view
