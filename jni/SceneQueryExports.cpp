// The read-only look into the running scene of the desktop runner's autopilot: where a shown
// node is, so that it can tap it as a person would. Main loop thread, between frames.
#include <jni.h>

#include <string>

#include "engine/core/Node.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/NodeFinder.h"

// The surface rectangle (pixels, origin top-left) of the first shown node matching the query
// ("name:...", "tag:N", "class:..."); 1 when one is shown, 0 otherwise (out values untouched).
extern "C" JNIEXPORT int plat_find_shown_node(const char* query, float* x, float* y, float* width, float* height) {
    const plat::Node* node = query ? plat::findShownNode(query) : nullptr;
    if (!node) return 0;
    const plat::Rect rect = plat::surfaceRectOf(node);
    if (x) *x = rect.origin.x;
    if (y) *y = rect.origin.y;
    if (width) *width = rect.size.width;
    if (height) *height = rect.size.height;
    return 1;
}

// The text the first shown node matching the query shows, when it is a label (of any kind);
// null otherwise. Valid until the next call.
extern "C" JNIEXPORT const char* plat_shown_node_text(const char* query) {
    static std::string text;
    const plat::Node* node = query ? plat::findShownNode(query) : nullptr;
    const auto* label = dynamic_cast<const plat::LabelProtocol*>(node);
    if (!label) return nullptr;
    text = label->getString();
    return text.c_str();
}
