// A server's status line is outside text: it reaches the log escaped, through the same
// download path the game takes.

#include "framework/data/GameEngineDownload.h"
#include "tests/support/TestEngine.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

/// Answers every connection on 127.0.0.1 with the same raw bytes, status line included
/// (a test web server writes its own status lines).
class RawAnswerServer {
 public:
  // The socket is bound and listening before the thread starts, so a test may connect as soon as
  // the constructor returns; the connection waits in the backlog until Serve() accepts it.
  explicit RawAnswerServer(std::string answer) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at 0, which makes the system pick a free one; getsockname then reads it
    // back for Url().
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("RawAnswerServer: cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawAnswerServer() {
    // The flag is set before the shutdown, so Serve() ends whether it is waiting in accept or
    // still busy with a connection. The descriptor is closed only after the join, when the thread
    // can no longer use its number.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes accept()
    thread_.join();
    ::close(fd_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[1024];
      // A request may arrive in several pieces, so reading goes on to the blank line that ends its
      // headers. If the peer closes early or recv fails, the answer is sent anyway.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      (void)::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  // Written by the destroying thread and read by the server thread, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class StatusLineLogTest : public EngineTest {};

}  // namespace

TEST_F(StatusLineLogTest, AStatusLineWithEscapeCodesIsLoggedEscaped) {
  RawAnswerServer server(
      "HTTP/1.1 404 Not\x1b[2J\x1b]0;owned\a Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  LogCapture log;
  bool called = false;
  GameEngineDownload::Instance()->Download(
      server.Url("/config.plist"), [&](const std::vector<std::uint8_t>*, const std::string*) { called = true; });
  // The steps drive the download until its callback runs. The deadline turns a callback that never
  // comes into a failed assertion instead of a hang.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!called && std::chrono::steady_clock::now() < end) {
    env.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(called);
  ASSERT_EQ(log.Count(LogLevel::Warning, "GameEngineDownload: "), 1);
  // The doubled backslashes expect visible text: the single ESC byte must appear as the four
  // characters \x1b, and the bell as \x07.
  EXPECT_TRUE(log.Contains("failed: HTTP/1.1 404 Not\\x1b[2J\\x1b]0;owned\\x07 Found")) << log.Entries().back().message;
  for (const auto& e : log.Entries()) {
    EXPECT_EQ(e.message.find('\x1b'), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find('\a'), std::string::npos) << e.message;
  }
}
