#pragma once
// A stage for renderer tests: a small window (design resolution = frame size unless a test
// sets another), one running scene, image files in a temporary resource folder, and pixel
// reads of the rendered picture in world coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "render/SceneRenderer.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"

namespace plat::testsupport {
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace plat::testsupport

namespace plat::rendertest {

using testsupport::Rgba;

constexpr int kSide = 100;

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::StageOptions options;
        options.frameSize = Size(kSide, kSide);
        options.resourceRoot = m_files.path();
        m_stage = std::make_unique<test::Stage>(test::Stage::boot(options));
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override { m_stage.reset(); }

    Scene* scene() const { return m_scene; }
    test::Stage& stage() { return *m_stage; }

    void addPng(const std::string& name, int w, int h, const testsupport::PixelFunction& pixel) {
        const auto bytes = testsupport::pngBytes(w, h, pixel);
        m_files.write(name, std::string(bytes.begin(), bytes.end()));
    }
    void addFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        m_files.write(name, std::string(bytes.begin(), bytes.end()));
    }

private:
    testing::TempDir m_files;
    std::unique_ptr<test::Stage> m_stage;
    Scene* m_scene = nullptr;
};

// The picture's pixel whose world cell is [x, x+1) x [y, y+1) (origin bottom-left).
inline Rgba pixel(const render::Picture& picture, int x, int y) {
    const int row = picture.height - 1 - y;
    const uint8_t* p = &picture.rgba[(size_t(row) * picture.width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace plat::rendertest
