#pragma once
// The chip layer: builds a stack of chips for an amount, greedily over the fixed chip values
// (largest first; a remainder below 10 makes no chip), in a sprite batch on the public game
// sheet. Chips start at a point or fly there from another in 0.4 s.
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"

class JettonLayer : public plat::Layer {
public:
    static constexpr float kMoveSeconds = 0.4f;
    static constexpr unsigned kBatchCapacity = 29;

    static JettonLayer* create();
    JettonLayer();
    const char* className() const override { return "JettonLayer"; }
    bool init() override;

    // The chip values of an amount, largest first.
    std::vector<int> decompose(long amount) const;
    // A sprite of the chip frame of a value ("chip%d.png" with value / 100 from 100 on, else
    // "chip0_%d.png" with value / 10).
    static plat::Sprite* createJetton(int value);
    static std::string jettonFrameName(int value);

    void addJetton(long amount, const plat::Vec2& target, const plat::Vec2& from);
    void addJetton(long amount, const plat::Rect& rect, const plat::Vec2& from);
    void moveAllJettonTo(const plat::Vec2& point);
    void clearAllJetton();
    void setJettonScale(float scale);
    float getJettonScale() const { return m_fJettonScale; }
    void setIsPile(bool pile) { m_bIsPile = pile; }
    bool isPile() const { return m_bIsPile; }

    plat::SpriteBatchNode* batch() const { return m_pBatch; }

private:
    void placeJetton(int value, int index, const plat::Vec2& place, const plat::Vec2& from);

    std::vector<int> m_values;
    plat::SpriteBatchNode* m_pBatch = nullptr;  // a child
    float m_fJettonScale = 0.7f;
    bool m_bIsPile = false;
};
