/*
 * Turns a text query into a walk over the running scene's tree. findShownNode cuts the text at the
 * path separators, parses each part into a key and a value, and searches depth first from the node
 * the part before it found, so one malformed or unmatched part ends the lookup with null.
 * surfaceRectOf then tells where such a node lies on the surface, by scaling its world box and
 * flipping the y axis. No state is kept between calls.
 */
#include "engine/ui/NodeFinder.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"

namespace plat {

namespace {

constexpr const char* kPathSeparator = " > ";

struct Query {
    enum class Key { Name, Tag, Class, Frame } key;
    std::string value;
    int tag = 0;
};

bool parse(const std::string& text, Query& query) {
    const size_t colon = text.find(':');
    // The first colon splits key from value, so a value may hold colons itself: "name:a:b" looks
    // for the name "a:b". An empty value is malformed.
    if (colon == std::string::npos || colon + 1 == text.size()) return false;
    const std::string key = text.substr(0, colon);
    query.value = text.substr(colon + 1);
    if (key == "name") {
        query.key = Query::Key::Name;
    } else if (key == "class") {
        query.key = Query::Key::Class;
    } else if (key == "frame") {
        query.key = Query::Key::Frame;
    } else if (key == "tag") {
        char* end = nullptr;
        query.tag = static_cast<int>(std::strtol(query.value.c_str(), &end, 10));
        // strtol stops at the first character it can't use; unless that is the terminator the tag
        // is refused, so "12x" does not pass as 12.
        if (*end != '\0') return false;
        query.key = Query::Key::Tag;
    } else {
        return false;
    }
    return true;
}

bool matches(const Node* node, const Query& query) {
    switch (query.key) {
        case Query::Key::Name: return node->getName() == query.value;
        case Query::Key::Tag: return node->getTag() == query.tag;
        case Query::Key::Class: return query.value == node->className();
        case Query::Key::Frame: return frameShown(node) == query.value;
    }
    return false;
}

// Depth first; hidden subtrees are skipped whole (nothing under a hidden node is shown).
Node* search(Node* node, const Query& query) {
    // Only the node's own flag is tested: its ancestors were tested on the way down, and a later
    // path part starts at a node already reached that way.
    if (!node->isVisible()) return nullptr;
    if (matches(node, query)) return node;
    for (Node* child : node->getChildren())
        if (Node* found = search(child, query)) return found;
    return nullptr;
}

}  // namespace

std::string frameShown(const Node* node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) return sprite->spriteFrameName();
    if (const auto* nineSlice = dynamic_cast<const Scale9Sprite*>(node)) return nineSlice->spriteFrameName();
    return "";
}

Node* findShownNode(const std::string& text) {
    Node* found = Director::getInstance()->runningScene();
    // Each part of a path is searched under the node the part before it found.
    size_t start = 0;
    // A text ending in a separator leaves start equal to the size, so the loop runs once more and
    // parse refuses the empty part.
    while (found && start <= text.size()) {
        const size_t end = text.find(kPathSeparator, start);
        Query query;
        if (!parse(text.substr(start, end == std::string::npos ? std::string::npos : end - start), query))
            return nullptr;
        found = search(found, query);
        if (end == std::string::npos) break;
        start = end + std::strlen(kPathSeparator);
    }
    return found && found->isRunning() ? found : nullptr;
}

Rect surfaceRectOf(const Node* node) {
    const Rect box = node->worldBoundingBox();
    const GLView* view = GLView::getInstance();
    // Without a view there is no scale to apply, and the world box is returned with y still
    // pointing up.
    if (!view) return box;
    // The inverse of GLView::framePointToDesign.
    const Size design = view->designResolutionSize();
    const Size frame = view->frameSize();
    const float sx = view->scaleX() > 0 ? view->scaleX() : 1;
    const float sy = view->scaleY() > 0 ? view->scaleY() : 1;
    // The scaled design area is centred in the frame, and left and top are its margins. A frame
    // 1000 wide with a design width of 400 at scale 2 gives left = 100, so a box starting at x 10
    // lands at 120.
    const float left = (frame.width - design.width * sx) / 2;
    const float top = (frame.height - design.height * sy) / 2;
    return Rect(left + box.minX() * sx, top + (design.height - box.maxY()) * sy, box.size.width * sx,
                box.size.height * sy);
}

}  // namespace plat
