/*
 * Counts the running scene's direct children tagged kPopupTag, giving zero without a scene.
 */
#include "ShellFixture.h"

#include "plazz/Popup.h"

int ShellTest::popups() {
    plat::Scene* scene = director()->getRunningScene();
    if (!scene) return 0;
    int count = 0;
    for (plat::Node* child : scene->getChildren()) count += child->getTag() == kPopupTag;
    return count;
}
