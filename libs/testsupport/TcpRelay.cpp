/*
 * Listens on a loopback port chosen by the kernel and runs one thread, Serve, that polls a wake
 * pipe, the listener and every client/server socket pair. Each accepted client gets its own new
 * connection to the target port, and Pass copies the bytes between them. Once frozen, Serve polls
 * only the wake pipe, so pending bytes and connections stay queued in the kernel. pairs_ belongs
 * to that thread until Close joins it. The marker state is shared under markerMutex_, and frozen_
 * and connections_ are atomics.
 */
#include "testsupport/TcpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace testsupport {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets bind take any free port, and getsockname reads it back.
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// PostgreSQL's ReadyForQuery: 'Z', its length 5, then the transaction state.
const char kReadyForQuery[] = {'Z', 0, 0, 0, 5};

}  // namespace

TcpRelay::TcpRelay(int targetPort) : targetPort_(targetPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // If any step fails, port_ stays 0 and no thread starts. Close then closes only what was opened.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    return;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

TcpRelay::~TcpRelay() { Close(); }

void TcpRelay::Close() {
  if (thread_.joinable()) {
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
  }
  // After the join, no other thread touches pairs_.
  for (const Pair& pair : pairs_) {
    ::close(pair.client);
    ::close(pair.server);
  }
  pairs_.clear();
  for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void TcpRelay::FreezeAfter(const std::string& marker) {
  std::lock_guard lock(markerMutex_);
  // A new marker starts unseen. Setting it does not undo a freeze that has already happened.
  marker_ = marker;
  markerSeen_ = false;
}

void TcpRelay::Serve() {
  for (;;) {
    // Layout: [0] is the wake pipe and [1] the listener, and pair i sits at 2+2i (client) and 3+2i
    // (server). With 3 pairs there are 8 entries, and polled = (8-2)/2 = 3.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
    // Frozen, nothing is read: not the bytes of the connections, not a new connection.
    if (!frozen_) {
      fds.push_back({listener_, POLLIN, 0});
      for (const Pair& pair : pairs_) {
        fds.push_back({pair.client, POLLIN, 0});
        fds.push_back({pair.server, POLLIN, 0});
      }
    }
    // The 50 ms timeout lets a Freeze called from another thread take effect on the next round. A
    // failed poll, such as one cut short by a signal, simply retries.
    if (::poll(fds.data(), fds.size(), 50) < 0) continue;
    if (fds[0].revents) return;
    if (frozen_ || fds.size() == 1) continue;
    const size_t polled = (fds.size() - 2) / 2;  // the pairs that had their sockets polled
    for (size_t i = 0; i < polled; ++i) {
      // Taken as a copy, because the slot in pairs_ is overwritten below.
      const Pair pair = pairs_[i];
      bool open = true;
      if (fds[2 + 2 * i].revents) open = Pass(pair.client, pair.server, true);
      // The server side is skipped when the client side has closed, or when the client's pass has
      // just frozen the relay.
      if (open && fds[3 + 2 * i].revents && !frozen_) open = Pass(pair.server, pair.client, false);
      if (!open) {
        ::close(pair.client);
        ::close(pair.server);
        // Closed pairs are only marked here and removed after the loop, so the fds indices stay in
        // line with pairs_ while it runs.
        pairs_[i].client = pairs_[i].server = -1;
      }
      // From the moment of freezing, the remaining pairs are not read at all.
      if (frozen_) break;
    }
    std::erase_if(pairs_, [](const Pair& pair) { return pair.client < 0; });
    // Accepts at most one connection per round, and the rest wait in the backlog.
    if (!frozen_ && (fds[1].revents & POLLIN)) Accept();
  }
}

void TcpRelay::Accept() {
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  // The connect blocks this thread, and no pair is served until it completes. If the target
  // refuses, the client is closed and sees its connection end.
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in target = Loopback(targetPort_);
  if (server < 0 ||
      ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    ::close(client);
    if (server >= 0) ::close(server);
    return;
  }
  pairs_.push_back({client, server});
  // Counted only once both sides are connected.
  ++connections_;
}

bool TcpRelay::Pass(int from, int to, bool toServer) {
  char buffer[16384];
  const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
  // 0 is an orderly close and a negative value an error. Either way the caller closes both
  // sockets.
  if (got <= 0) return false;
  const std::string_view bytes(buffer, static_cast<size_t>(got));
  bool freezeNow = false;
  {
    std::lock_guard lock(markerMutex_);
    if (!marker_.empty()) {
      // Each recv chunk is searched on its own, so the marker counts only when a single chunk
      // holds all of it.
      if (toServer && bytes.find(marker_) != std::string_view::npos) markerSeen_ = true;
      // Matches 'Z' and the length 5. The transaction-state byte that follows may be anything.
      if (!toServer && markerSeen_ &&
          bytes.find(std::string_view(kReadyForQuery, sizeof kReadyForQuery)) !=
              std::string_view::npos)
        freezeNow = true;
    }
  }
  for (ssize_t sent = 0; sent < got;) {
    // Sends until the whole chunk is gone. MSG_NOSIGNAL turns a closed peer into an error return
    // instead of SIGPIPE for the test process.
    const ssize_t n = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  // Frozen only after forwarding, so the client still gets the answer that held ReadyForQuery.
  if (freezeNow) frozen_ = true;
  return true;
}

}  // namespace testsupport
