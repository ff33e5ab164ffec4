#pragma once
// A stage for the screens that fetch the hall's web documents: the project's resources, a
// running scene, and connect information that points the match and web hosts at a document
// server of the test's own and the message host at a loopback port where nothing listens.
// The announcement bar and the global parameters are gone again after each test.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/AnnouncementNode.h"
#include "tests/support/DocumentServer.h"
#include "tests/support/RoomSingletons.h"

// A loopback port that was free a moment ago (bound, read and closed).
inline int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Where the pictures of these screens go for a person to look at: gallery/announce beside the
// generated art of the build.
inline std::string galleryPicture(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(PLAZA_ART_DIR).parent_path() / "gallery" / "announce";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / name).string();
}

class HallWebStage : public ::testing::Test {
protected:
    explicit HallWebStage(plat::Size frame = plat::Size(1440, 900)) : m_frame(frame) {}

    void SetUp() override {
        ASSERT_TRUE(server.ok());
        plat::test::StageOptions options;
        options.frameSize = m_frame;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        tagConnectInfo info = CParameterGlobal::DefaultConnectInfo();
        info.strMessageAddr = "127.0.0.1";
        info.nMsgPort = closedLoopbackPort();
        info.strMsgAddr = server.base();
        info.strUrlAddr = server.base();
        CParameterGlobal::shared()->InitConnectInfo(info);
        m_scene = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override {
        AnnouncementNode::release();
        testsupport::destroyRoomSingletons();
        CParameterGlobal::purge();
        m_stage.reset();
    }

    plat::test::Stage& stage() { return *m_stage; }
    plat::Scene* scene() const { return m_scene; }

    testsupport::DocumentServer server;

private:
    plat::Size m_frame;
    std::unique_ptr<plat::test::Stage> m_stage;
    plat::Scene* m_scene = nullptr;
};
