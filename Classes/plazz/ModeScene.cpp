#include "plazz/ModeScene.h"

ModeScene* ModeScene::create() { return plat::createNode<ModeScene>(); }

bool ModeScene::init() { return plat::Scene::init(); }
