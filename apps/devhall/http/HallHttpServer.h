#pragma once
// CHallHttpServer: the hall's web server (default port 9180).
//
//   GET /download/update.html                 the update configuration (HallDocuments.h)
//   GET /download/android.html, /ios.html     the download pages it names
//   GET /Home/TopNotice                       the announcement text (GBK)
//   GET /Client/Json/RankInfoResult.aspx?iServerId=N&userid=M   a room's match ranking
//   GET /Base/LoginToPage                     the hall's web pages (a placeholder here)
// Anything else is 404; a ranking request without two decimal numbers is 400.
//
// The documents name the bind address, or, when the server listens on every address, the
// host the request was sent to.
//
// Threads: start and stop from the process's main thread; requests are served by a small
// pool of the server's own threads.
#include <memory>
#include <thread>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/IHallServer.h"

namespace httplib {
class Server;
}

namespace devhall {

class CHallHttpServer : public IHallServer {
public:
    CHallHttpServer(HallContext& context, std::string host, int port);
    ~CHallHttpServer() override;

    std::string name() const override { return "http"; }
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_nBoundPort; }

private:
    HallContext& m_context;
    std::string m_host;
    int m_nPort;
    int m_nBoundPort = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

}  // namespace devhall
