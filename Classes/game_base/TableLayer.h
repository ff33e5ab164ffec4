#pragma once
// The themed table background: one sprite at (480, 320) showing the frame of the current
// colour theme among the four names of the game kind. It observes "system_operate" from
// construction to destruction and recolours on every post.
#include <string>

#include "engine/core/Layer.h"
#include "engine/ui/Sprite.h"

class TableLayer : public plat::Layer {
public:
    struct Backgrounds {
        std::string blue, green, red, yellow;
    };
    // The four background frame names of a game kind (empty for other kinds).
    static Backgrounds backgroundsOf(int kind);

    static TableLayer* create(int kind);
    TableLayer();
    ~TableLayer() override;
    const char* className() const override { return "TableLayer"; }
    bool init(int kind);

    void onColorChangeCallback(plat::Ref* object);

    plat::Sprite* background() const { return m_pBackground; }
    const Backgrounds& backgrounds() const { return m_names; }

private:
    Backgrounds m_names;
    plat::Sprite* m_pBackground = nullptr;  // a child
};
