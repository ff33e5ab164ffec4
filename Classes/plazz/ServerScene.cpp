#include "plazz/ServerScene.h"

ServerScene* ServerScene::create(CGameServerItem* room) {
    auto* scene = new ServerScene;
    if (!scene->init(room)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ServerScene::init(CGameServerItem* room) {
    if (!plat::Scene::init()) return false;
    m_pRoom = room;
    return true;
}
