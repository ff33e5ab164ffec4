// The read-only look into the running scene of the desktop runner's autopilot: where a shown
// node is, so that it can tap it as a person would. Main loop thread, between frames.
#include <jni.h>

#include "engine/core/Node.h"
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
