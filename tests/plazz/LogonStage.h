#pragma once
// The logon scene as the player meets it: the application booted on the stage with the
// project's resources and generated art, a deployment whose update hosts are paths on a
// loopback HTTP server (each host answers as a test sets it) and whose logon server is a
// closed loopback port, and stored settings in a file of a temporary folder.
#include <gtest/gtest.h>
// The same build of the HTTP library as the other test binaries.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/Stage.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "plazz/AppDelegate.h"
#include "plazz/Dialog.h"
#include "plazz/LogonScene.h"
#include "plazz/Popup.h"
#include "plazz/UILogon.h"
#include "tests/support/TempDir.h"
#include "util/DeploymentSettings.h"

// How one update host answers.
struct UpdateAnswer {
    int status = 200;
    std::string body;
    bool hold = false;  // no answer until the server stops
};

// An HTTP server on 127.0.0.1 whose "/<host>/download/update.html" answers as set for that
// host, writing down the hosts asked, in order.
class UpdateHostServer {
public:
    UpdateHostServer() {
        m_server.Get(R"(/(\w+)/download/update\.html)", [this](const httplib::Request& q, httplib::Response& r) {
            UpdateAnswer answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_asked.push_back(q.matches[1]);
                m_agents.push_back(q.get_header_value("User-Agent"));
                answer = m_answers[q.matches[1]];
            }
            if (answer.hold) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopping; });
            }
            r.status = answer.status;
            r.set_content(answer.body, "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port > 0) m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateHostServer() {
        release();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    // Held answers go out now.
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
    }
    void answer(const std::string& host, UpdateAnswer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[host] = std::move(answer);
    }
    // "127.0.0.1:port/host": the update host name of the deployment.
    std::string hostName(const std::string& host) const {
        return "127.0.0.1:" + std::to_string(m_port) + "/" + host;
    }
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    std::vector<std::string> agents() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_agents;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, UpdateAnswer> m_answers;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_agents;
};

// A configuration answer of all ten members.
inline std::string goodConfiguration(int logonPort, int versionAndroid = 3) {
    return R"({"Status":1,"Data":[{"logonAddr":"127.0.0.1","logonPort":)" + std::to_string(logonPort) +
           R"(,"messageAddr":"127.0.0.1","msgPort":7001,"msgAddr":"http://127.0.0.1:7002","urlAddr":"http://127.0.0.1:7003",)"
           R"("versionAndroid":)" + std::to_string(versionAndroid) +
           R"(,"versionIOS":4,"downloadUrlAndroid":"http://127.0.0.1:7003/a.html","downloadUrlIOS":"http://127.0.0.1:7003/i.html"}]})";
}

class LogonStage : public ::testing::Test {
protected:
    // The logon server of the deployment: a loopback port nobody listens on.
    static constexpr int kClosedPort = 1;

    void TearDown() override {
        m_stage.reset();
        DeploymentSettings::purge();
    }

    // Boots the application with the four update hosts: names of server paths, "" for none,
    // or "=host" for a host name taken as it is.
    void boot(const std::vector<std::string>& hosts, int logonPort = kClosedPort) {
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>update_hosts</key><array>";
        for (const std::string& host : hosts)
            plist += "<string>" + (host.empty() || host[0] == '=' ? host.substr(host.empty() ? 0 : 1)
                                                                   : m_server.hostName(host)) +
                     "</string>";
        plist += "</array><key>logon_host</key><string>127.0.0.1</string><key>logon_port</key><integer>" +
                 std::to_string(logonPort) + "</integer></dict></plist>";
        m_deployment.write("deployment.plist", plist);
        m_stage.reset();
        DeploymentSettings::purge();
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {m_deployment.path(), PLAZA_ART_DIR};
        options.settingsFile = m_deployment.file("settings.xml");
        m_stage = std::make_unique<plat::test::Stage>(
            plat::test::Stage::boot([] { return std::make_unique<AppDelegate>(); }, options));
        m_stage->frame();
    }

    plat::test::Stage& stage() { return *m_stage; }
    // Writes the screen's picture into $PLAZA_SNAPSHOT_DIR (default: the working folder).
    bool picture(const std::string& name) {
        // PLAZA_SNAPSHOT_DIR, else the build's pictures folder (never the working directory).
        const char* given = std::getenv("PLAZA_SNAPSHOT_DIR");
        const std::string folder = given ? given : PLAZA_PICTURES_DIR;
        std::filesystem::create_directories(folder);
        return m_stage->snapshot(folder + "/" + name);
    }
    LogonScene* scene() const { return dynamic_cast<LogonScene*>(m_stage->running()); }
    UILogon* panel() const { return scene() ? scene()->logonPanel() : nullptr; }
    plat::EditBox* box(const char* name) const { return dynamic_cast<plat::EditBox*>(m_stage->byName(name)); }
    plat::Node* node(const char* name) const { return m_stage->byName(name); }

    // Frames with real time between them (answers come from other threads), at most `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 5) {
        for (int i = 0; i < seconds * 100 && !done(); ++i) {
            m_stage->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    bool waitForLinkInfo() {
        return waitFor([this] { return scene() && scene()->isLinkInfoKnown(); });
    }

    // The message box on the running scene and its text ("" when none).
    Dialog* messageBox() const {
        plat::Node* running = m_stage->running();  // none after the application ended
        return running ? dynamic_cast<Dialog*>(running->getChildByTag(kPopupTag)) : nullptr;
    }
    std::string messageText() const {
        Dialog* dialog = messageBox();
        return dialog && dialog->contentLabel() ? dialog->contentLabel()->getString() : std::string();
    }
    // Presses the box's button of the tag and lets it close.
    void closeMessage(int tag = 1) {
        Dialog* dialog = messageBox();
        ASSERT_NE(dialog, nullptr);
        m_stage->advance(0.3);  // past the opening animation
        plat::Node* button = dialog->buttonMenu()->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << "no button " << tag;
        m_stage->tapNode(button);
        m_stage->frame();
        EXPECT_EQ(messageBox(), nullptr);
    }

    UpdateHostServer m_server;
    plat::testing::TempDir m_deployment;

private:
    std::unique_ptr<plat::test::Stage> m_stage;
};
