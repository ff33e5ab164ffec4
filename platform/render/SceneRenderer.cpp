/*
 * Turns the running scene into a picture: it picks a frame size, clears a painter of that size to
 * opaque black, maps the design area onto it, and paints the draw list that walkScene builds. The
 * painter outlives the call, so clearing must come before painting.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "render/Painter.h"
#include "render/SceneWalker.h"

namespace plat::render {

Picture renderRunningScene() {
    Director* director = Director::getInstance();
    const GLView* view = director->openGLView();
    Size frame = view ? view->frameSize() : Size();
    if (frame.width < 1 || frame.height < 1) frame = director->winSize();
    const int width = static_cast<int>(std::lround(frame.width)), height = static_cast<int>(std::lround(frame.height));
    // One painter reused while the frame size stays: its picture memory is not faulted in anew.
    static std::unique_ptr<Painter> kept;
    if (!kept || kept->width() != std::max(1, width) || kept->height() != std::max(1, height))
        kept = std::make_unique<Painter>(width, height);
    Painter& painter = *kept;
    painter.clear(Color4B(0, 0, 0, 255));
    if (view) {
        const Size design = view->designResolutionSize();
        const float sx = view->scaleX(), sy = view->scaleY();
        // The offset is half of what the scaled design leaves uncovered: a frame 1000 wide with a
        // design 800 wide at scale 1 starts at 100. A design larger than the frame gives a
        // negative offset.
        painter.setWorldToPicture(sx, sy, (frame.width - design.width * sx) / 2, (frame.height - design.height * sy) / 2);
    }
    if (Scene* scene = director->runningScene()) painter.paint(walkScene(scene));
    return painter.picture();
}

}  // namespace plat::render
