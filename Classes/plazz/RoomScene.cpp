#include "plazz/RoomScene.h"

RoomScene* RoomScene::create() { return plat::createNode<RoomScene>(); }

bool RoomScene::init() { return plat::Scene::init(); }
