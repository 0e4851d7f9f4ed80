#pragma once
// A relay on 127.0.0.1 between a program and a server on this machine, which can stand for a
// server that stops answering altogether: frozen, it passes no byte either way and serves no new
// connection (a driver's cancel that opens one of its own then waits for ever, as it does on a
// frozen server), while the real server goes on serving everyone else. When the relay ends it
// closes every connection, so that whoever waits on it gets an error and returns.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TcpRelay {
 public:
  // Relays connections made to Port() to 127.0.0.1:`targetPort`.
  explicit TcpRelay(int targetPort);
  // Close.
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  int Port() const { return port_; }
  void Freeze() { frozen_ = true; }
  // Freezes once the client's bytes have held `marker` and the server's answer to them has gone
  // back (PostgreSQL's ReadyForQuery message): the statement that holds the marker is answered,
  // whatever comes after it is not.
  void FreezeAfter(const std::string& marker);
  bool Frozen() const { return frozen_.load(); }
  // Ends the relay and closes every connection (and those still waiting to be accepted). From
  // one thread at a time.
  void Close();
  // Connections the relay has accepted so far.
  int Connections() const { return connections_.load(); }

 private:
  struct Pair {
    int client;
    int server;
  };
  void Serve();
  void Accept();
  // Moves what `from` has to `to`; false when either side has closed.
  bool Pass(int from, int to, bool toServer);

  int targetPort_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};  // written to end Serve
  std::atomic<bool> frozen_{false};
  std::atomic<int> connections_{0};
  std::mutex markerMutex_;
  std::string marker_;  // FreezeAfter's marker, "" when none
  bool markerSeen_ = false;
  std::vector<Pair> pairs_;  // Serve's thread only
  std::thread thread_;
};

}  // namespace testsupport
