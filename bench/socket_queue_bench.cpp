// The socket event queue under load: a receive-side thread fills it while the main side
// drains it, as the per-frame pump does.
//
// BM_QueuePushDrain: a producer thread calls MTSocketQueue::push for the key of a connected
//   socket (the receive thread's path minus the read): copy, lock, append; the main side
//   runs CSocket::post, which looks each key up and calls the sink. One item = one event.
// BM_QueuePushThenDrain: the same events pushed and drained on one thread, batch by batch:
//   the cost of the queue path without any waiting on the other side's lock.
// BM_LoopbackReceive: the whole path over a loopback connection: a peer thread writes
//   chunks, the socket's receive thread reads (at most 1024 bytes) and pushes, the main
//   side drains. TCP merges small writes, so an event may hold several chunks; items are
//   events delivered, bytes are the payload.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "net/ISocketSink.h"
#include "net/Socket.h"
#include "net/SocketQueue.h"

namespace {

class CountingSink : public ISocketSink {
public:
    void onSocketLink() override {}
    void onSocketShut() override {}
    void onSocketError(int) override {}
    void onSocketData(void*, int size) override {
        ++events;
        bytes += size;
    }
    int64_t events = 0;
    int64_t bytes = 0;
};

// A loopback listener with one accepted peer for `socket`.
class LoopbackPair {
public:
    explicit LoopbackPair(CSocket& socket) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        socket.connect("127.0.0.1", ntohs(address.sin_port));
        m_peer = ::accept(m_listener, nullptr, nullptr);
    }
    ~LoopbackPair() {
        ::close(m_peer);
        ::close(m_listener);
    }
    int peer() const { return m_peer; }

private:
    int m_listener = -1;
    int m_peer = -1;
};

void waitForReceiveThreads() {
    while (CSocket::receiveThreadCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs `work(batch)` on a thread of its own once per call of run(); run() returns at once.
class Producer {
public:
    explicit Producer(std::function<void()> work) : m_work(std::move(work)), m_thread([this] { loop(); }) {}
    ~Producer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void run() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_requested;
        }
        m_wake.notify_one();
    }

private:
    void loop() {
        int done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_requested > done; });
                if (m_stop) return;
            }
            m_work();
            ++done;
        }
    }
    std::function<void()> m_work;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_requested = 0;
    bool m_stop = false;
    std::thread m_thread;
};

constexpr int kBatch = 10000;

void BM_QueuePushDrain(benchmark::State& state) {
    plat::setLogEcho(false);
    const int size = static_cast<int>(state.range(0));
    CountingSink sink;
    CSocket socket;
    socket.setSocketSink(&sink);
    LoopbackPair pair(socket);
    const unsigned key = static_cast<unsigned>(socket.tableKey());
    MTSocketQueue* queue = MTSocketQueue::shared();
    std::vector<char> chunk(size, 'q');
    Producer producer([&] {
        for (int i = 0; i < kBatch; ++i) queue->push(key, MTSocketQueue::EVENT_DATA, chunk.data(), size);
    });

    for (auto _ : state) {
        const int64_t target = sink.events + kBatch;
        producer.run();
        while (sink.events < target) CSocket::post();
    }
    state.SetItemsProcessed(sink.events);
    state.SetBytesProcessed(sink.bytes);
    socket.disconnect();
    waitForReceiveThreads();
}
BENCHMARK(BM_QueuePushDrain)->Arg(64)->Arg(1024)->UseRealTime();

void BM_QueuePushThenDrain(benchmark::State& state) {
    plat::setLogEcho(false);
    const int size = static_cast<int>(state.range(0));
    CountingSink sink;
    CSocket socket;
    socket.setSocketSink(&sink);
    LoopbackPair pair(socket);
    const unsigned key = static_cast<unsigned>(socket.tableKey());
    MTSocketQueue* queue = MTSocketQueue::shared();
    std::vector<char> chunk(size, 'q');

    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) queue->push(key, MTSocketQueue::EVENT_DATA, chunk.data(), size);
        CSocket::post();
    }
    state.SetItemsProcessed(sink.events);
    state.SetBytesProcessed(sink.bytes);
    socket.disconnect();
    waitForReceiveThreads();
}
BENCHMARK(BM_QueuePushThenDrain)->Arg(64)->Arg(1024);

void BM_LoopbackReceive(benchmark::State& state) {
    plat::setLogEcho(false);
    const int size = static_cast<int>(state.range(0));
    CountingSink sink;
    CSocket socket;
    socket.setSocketSink(&sink);
    LoopbackPair pair(socket);
    const int peer = pair.peer();
    std::vector<char> chunk(size, 'r');
    Producer writer([&] {
        for (int i = 0; i < kBatch; ++i) {
            size_t done = 0;
            while (done < chunk.size()) {
                const ssize_t n = ::send(peer, chunk.data() + done, chunk.size() - done, MSG_NOSIGNAL);
                if (n <= 0) return;
                done += static_cast<size_t>(n);
            }
        }
    });

    for (auto _ : state) {
        const int64_t target = sink.bytes + int64_t{kBatch} * size;
        writer.run();
        while (sink.bytes < target) CSocket::post();
    }
    state.SetItemsProcessed(sink.events);
    state.SetBytesProcessed(sink.bytes);
    state.counters["chunks_per_event"] =
        sink.events ? static_cast<double>(sink.bytes) / size / static_cast<double>(sink.events) : 0;
    socket.disconnect();
    waitForReceiveThreads();
}
BENCHMARK(BM_LoopbackReceive)->Arg(64)->Arg(1024)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
