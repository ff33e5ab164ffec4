/*
 * Flattens a node tree into a draw list by depth-first recursion. walkNode combines the parent's
 * state with the node's own, and forChildren decides how much of the result the children inherit.
 * Commands are appended in drawing order, so the order of the recursive calls is what puts one
 * node in front of another.
 */
#include "render/SceneWalker.h"

#include "engine/core/Director.h"
#include "engine/core/Transition.h"

namespace plat::render {
namespace {

// Adding 127 before the division rounds to nearest and keeps 255 neutral: 128 with 255 gives 32767
// / 255 = 128.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color3B multiply(const Color3B& a, const Color3B& b) {
    return Color3B(multiply(a.r, b.r), multiply(a.g, b.g), multiply(a.b, b.b));
}

// What a node hands to its children: its transform, and its shown opacity and colour where it
// cascades them.
DrawState forChildren(const Node& node, const DrawState& shown) {
    DrawState state = shown;
    if (!node.isCascadeOpacityEnabled()) state.opacity = 255;
    if (!node.isCascadeColorEnabled()) state.color = Color3B();
    return state;
}

void walkTransition(const TransitionScene& transition, const DrawState& state, DrawList& list) {
    // Both scenes take the transition's transform but not its opacity or colour; the veil below is
    // drawn with the transition's full state.
    const DrawState world{state.toWorld, 255, Color3B()};
    if (transition.outScene()) walkNode(transition.outScene(), world, list);
    walkNode(transition.inScene(), world, list);
    if (const auto* fade = dynamic_cast<const TransitionFade*>(&transition)) {
        if (fade->veilOpacity() > 0) {
            const Size win = Director::getInstance()->winSize();
            const Color3B& c = fade->fadeColor();
            list.solidRect(state, Rect(0, 0, win.width, win.height), Color4B(c.r, c.g, c.b, fade->veilOpacity()));
        }
    }
}

}  // namespace

void walkNode(const Node* node, const DrawState& parent, DrawList& list) {
    if (!node || !node->isVisible()) return;
    DrawState state;
    state.toWorld = parent.toWorld.after(node->nodeToParentTransform());
    state.opacity = multiply(node->getOpacity(), parent.opacity);
    state.color = multiply(node->getColor(), parent.color);
    const DrawState inherited = forChildren(*node, state);

    if (const auto* transition = dynamic_cast<const TransitionScene*>(node)) walkTransition(*transition, state, list);

    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Relies on children being sorted by z order: the loop stops at the first child that is not
    // negative, and the rest are drawn over the node.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) walkNode(children[i], inherited, list);
    node->draw(list, state);
    for (; i < children.size(); ++i) walkNode(children[i], inherited, list);
    node->drawAfterChildren(list, state);
}

DrawList walkScene(const Node* root) {
    DrawList list;
    walkNode(root, DrawState{}, list);
    return list;
}

}  // namespace plat::render
