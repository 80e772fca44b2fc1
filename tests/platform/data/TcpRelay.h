#pragma once
// A relay on a loopback port in front of the test server, for tests of a network that fails: it passes
// bytes both ways until told to stall (connections stay open and nothing passes, as with a hung server
// or a dropped network), to drop every connection, or to cut a connection the moment its client sends
// a given statement (before the server sees it). Tests point a connection string at Port().
#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ortelan::testdb {

class TcpRelay {
public:
    explicit TcpRelay(int TargetPort) : target_(TargetPort)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0)
            throw std::runtime_error("relay: socket");
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0
            || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(listen_);
            throw std::runtime_error("relay: bind");
        }
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~TcpRelay()
    {
        stop_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        std::vector<std::thread> pipes;
        {
            std::lock_guard lock(mutex_);
            pipes.swap(pipes_);
        }
        for (auto& t : pipes)
            t.join();
        ::close(listen_);
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    [[nodiscard]] int Port() const { return port_; }

    // While on, no byte passes either way and no new connection reaches the server; the connections
    // stay open. Off again, what waited passes on.
    void Stall(bool On) { stalled_ = On; }
    // New connections go on to Port (one where nothing listens: each is closed at once, as a server
    // that is down); those open now stay as they are.
    void SetTarget(int Port) { target_ = Port; }
    // Closes every connection open now (new ones pass as before).
    void DropAll() { ++dropEpoch_; }
    // The next time a client sends bytes that hold Needle (ASCII letters in any case), its connection is
    // closed both ways before the server sees them. Once; the count of such cuts is Cuts().
    void CloseOn(const QByteArray& Needle)
    {
        std::lock_guard lock(mutex_);
        needle_ = Needle.toLower();
    }
    [[nodiscard]] int Cuts() const { return cuts_; }
    // Connections accepted so far.
    [[nodiscard]] int Accepted() const { return accepted_; }

    // One link stalls while new ones pass (a network path that stops passing packets while a reconnection
    // takes another): StallOpen(true) stalls every connection open now; new ones pass. The next time a
    // client sends bytes holding Needle, StallOnSend holds those bytes (the server never sees them) and
    // stalls that connection alone. Resume() lets every such connection go on, the held bytes first, as a
    // link that starts moving again delivers what it held.
    void StallOpen(bool On) { stallBelow_ = On ? accepted_.load() : 0; }
    void StallOnSend(const QByteArray& Needle)
    {
        std::lock_guard lock(mutex_);
        stallNeedle_ = Needle.toLower();
    }
    void Resume()
    {
        stallBelow_ = 0;
        ++resumeEpoch_;
    }
    // Connections that hold bytes StallOnSend caught.
    [[nodiscard]] int Held() const { return held_; }

private:
    static sockaddr_in Loopback(int Port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void AcceptLoop()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int index = accepted_++;
            std::lock_guard lock(mutex_);
            pipes_.emplace_back([this, client, index] { Pipe(client, index); });
        }
    }

    // Cuts the connection when Data holds the needle; true when it did.
    bool Cut(const char* Data, ssize_t N)
    {
        std::lock_guard lock(mutex_);
        if (needle_.isEmpty())
            return false;
        if (!QByteArray(Data, static_cast<int>(N)).toLower().contains(needle_))
            return false;
        needle_.clear();
        ++cuts_;
        return true;
    }

    // True when Data holds the needle of StallOnSend (then cleared).
    bool CatchForStall(const char* Data, ssize_t N)
    {
        std::lock_guard lock(mutex_);
        if (stallNeedle_.isEmpty() || !QByteArray(Data, static_cast<int>(N)).toLower().contains(stallNeedle_))
            return false;
        stallNeedle_.clear();
        return true;
    }

    static bool SendAll(int To, const char* Data, ssize_t N)
    {
        for (ssize_t sent = 0; sent < N;) {
            const ssize_t k = ::send(To, Data + sent, static_cast<size_t>(N - sent), MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            sent += k;
        }
        return true;
    }

    void Pipe(int Client, int Index)
    {
        // A stalled relay does not even connect on, so a reconnection hangs as it would.
        while (stalled_ && !stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(target_);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (server >= 0)
                ::close(server);
            ::close(Client);
            return;
        }
        const int epoch = dropEpoch_;
        char buf[65536];
        bool open = true;
        while (open && !stop_ && dropEpoch_ == epoch) {
            if (stalled_ || Index < stallBelow_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{Client, POLLIN, 0}, {server, POLLIN, 0}};
            // Looked at again after the wait: bytes sent once Stall(true) returned never pass.
            if (::poll(p, 2, 50) <= 0 || stalled_)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || (i == 0 && Cut(buf, n))) {
                    open = false;
                    break;
                }
                if (i == 0 && CatchForStall(buf, n)) {
                    // Held until Resume(): the link stalled with these bytes on their way.
                    const int resume = resumeEpoch_;
                    ++held_;
                    while (resumeEpoch_ == resume && !stop_ && dropEpoch_ == epoch)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    --held_;
                    if (stop_ || dropEpoch_ != epoch) {
                        open = false;
                        break;
                    }
                }
                if (!SendAll(i == 0 ? server : Client, buf, n))
                    open = false;
            }
        }
        ::shutdown(Client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        ::close(Client);
        ::close(server);
    }

    std::atomic<int> target_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<int> dropEpoch_{0};
    std::atomic<int> cuts_{0};
    std::atomic<int> accepted_{0};
    std::atomic<int> stallBelow_{0};
    std::atomic<int> resumeEpoch_{0};
    std::atomic<int> held_{0};
    QByteArray stallNeedle_;
    std::mutex mutex_;
    QByteArray needle_;
    std::thread acceptor_;
    std::vector<std::thread> pipes_;
};

} // namespace ortelan::testdb
