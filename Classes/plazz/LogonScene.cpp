#include "plazz/LogonScene.h"

LogonScene* LogonScene::create() { return plat::createNode<LogonScene>(); }

bool LogonScene::init() { return plat::Scene::init(); }

plat::Scene* LogonScene::scene() { return create(); }
