// The software renderer on a hall-sized frame: 1440 x 900, 300 sprites from three sheets
// (buttons, icons and cards, a quarter of the frames stored turned; one sprite in ten scaled,
// one in ten half transparent, one in twenty turned, as a hall screen shows them), 40 labels
// (a third Chinese) and one clipped panel standing in for a scroll view. Text layouts are
// cached after the first frame.
//   render_bench [benchmark flags] [--write-png=PATH]   (PATH: the benchmark's picture)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/testing/Stage.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Sprite.h"
#include "render/Painter.h"
#include "render/SceneRenderer.h"
#include "render/SceneWalker.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"

namespace {

using namespace plat;

constexpr int kSheetSide = 512;
constexpr int kFrameSide = 128;  // 4 x 4 frames per sheet

// Clips its children to its content rectangle, as the scroll view does.
class ClipPanel : public Node {
public:
    static ClipPanel* create() { return createNode<ClipPanel>(); }
    void draw(DrawList& list, const DrawState& state) const override {
        list.pushClip(state, Rect(0, 0, m_contentSize.width, m_contentSize.height));
    }
    void drawAfterChildren(DrawList& list, const DrawState&) const override { list.popClip(); }
};

struct Lcg {
    unsigned state = 12345;
    unsigned next() { return state = state * 1103515245u + 12345u; }
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>((next() >> 8) & 0xffff) / 65535.0f; }
};

class RenderScene {
public:
    RenderScene() {
        setLogEcho(false);
        test::StageOptions options;
        options.frameSize = Size(1440, 900);
        options.resourceRoot = m_files.path();
        m_stage = std::make_unique<test::Stage>(test::Stage::boot(options));
        for (int s = 0; s < 3; ++s) addSheet(s);
        build();
        m_stage->frame();
    }

    static std::string frameName(int sheet, int index) {
        return "bench" + std::to_string(sheet) + "_" + std::to_string(index) + ".png";
    }

private:
    void addSheet(int s) {
        const std::string name = "bench_sheet" + std::to_string(s) + ".pvr.ccz";
        const auto bytes = testsupport::pvrCczBytes(kSheetSide, kSheetSide, [s](int x, int y) {
            const int cell = (y / kFrameSide) * 4 + x / kFrameSide;
            const int fx = x % kFrameSide, fy = y % kFrameSide;
            const bool edge = fx < 3 || fy < 3 || fx >= kFrameSide - 3 || fy >= kFrameSide - 3;
            const bool round = std::hypot(fx - 64, fy - 64) < 60;
            if (!round && !edge) return testsupport::Rgba{0, 0, 0, 0};
            return testsupport::Rgba{static_cast<uint8_t>(80 * s + 40), static_cast<uint8_t>(cell * 15),
                                     static_cast<uint8_t>(255 - fy), static_cast<uint8_t>(edge ? 255 : 200)};
        });
        m_files.write(name, std::string(bytes.begin(), bytes.end()));
        Texture2D* texture = TextureCache::getInstance()->addImage(name);
        // A button, an icon, a card and a card stored turned, in 128 x 128 cells.
        const Size sizes[4] = {Size(128, 48), Size(64, 64), Size(80, 110), Size(80, 110)};
        for (int i = 0; i < 16; ++i) {
            const float x = static_cast<float>((i % 4) * kFrameSide), y = static_cast<float>((i / 4) * kFrameSide);
            auto* frame = new SpriteFrame(texture, Rect(x, y, sizes[i % 4].width, sizes[i % 4].height), i % 4 == 3);
            SpriteFrameCache::getInstance()->addSpriteFrame(frame, frameName(s, i));
            frame->release();
        }
    }

    void build() {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
        Lcg random;
        ClipPanel* panel = ClipPanel::create();
        panel->setContentSize(Size(600, 400));
        panel->setPosition(420, 250);
        scene->addChild(panel, 1);
        for (int i = 0; i < 300; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(frameName(i % 3, static_cast<int>(random.next() >> 4) % 16));
            sprite->setPosition(random.uniform(0, 1440), random.uniform(0, 900));
            if (i % 10 == 1) sprite->setScale(random.uniform(0.5f, 0.9f));
            if (i % 20 == 2) sprite->setRotation(random.uniform(0, 360));
            if (i % 10 == 3) sprite->setOpacity(160);
            if (i < 40) {
                sprite->setPosition(random.uniform(0, 600), random.uniform(0, 400));
                panel->addChild(sprite);
            } else {
                scene->addChild(sprite);
            }
        }
        for (int i = 0; i < 40; ++i) {
            const bool cjk = i % 3 == 0;
            const std::string text = cjk ? "\xE6\xAC\xA2\xE8\xBF\x8E\xE6\x9D\xA5\xE5\x88\xB0\xE5\xA4\xA7\xE5\x8E\x85 " +
                                               std::to_string(i)  // 欢迎来到大厅
                                         : "Player " + std::to_string(i) + "  score " + std::to_string(1000 + 37 * i);
            LabelTTF* label = LabelTTF::create(text, "Arial", random.uniform(18, 28));
            label->setPosition(random.uniform(150, 1290), random.uniform(30, 870));
            label->setColor(Color3B(255, 255, static_cast<uint8_t>(120 + i * 3)));
            scene->addChild(label, 2);
        }
        Director::getInstance()->runWithScene(scene);
    }

    testing::TempDir m_files;
    std::unique_ptr<test::Stage> m_stage;
};

RenderScene& scene() {
    static RenderScene* instance = new RenderScene;
    return *instance;
}

// Walk and paint into the offscreen cairo picture (what a window would upload).
void BM_RenderHallFrame(benchmark::State& state) {
    scene();
    render::Painter painter(1440, 900);
    for (auto _ : state) {
        painter.clear(Color4B(0, 0, 0, 255));
        painter.paint(render::walkScene(Director::getInstance()->runningScene()));
    }
}
BENCHMARK(BM_RenderHallFrame)->Unit(benchmark::kMillisecond);

// The same, handed out as the straight-alpha RGBA picture of renderRunningScene().
void BM_RenderRunningSceneToPicture(benchmark::State& state) {
    scene();
    for (auto _ : state) benchmark::DoNotOptimize(render::renderRunningScene());
}
BENCHMARK(BM_RenderRunningSceneToPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-png=", 12) == 0) {
            scene();
            return render::writePng(render::renderRunningScene(), argv[i] + 12) ? 0 : 1;
        }
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
