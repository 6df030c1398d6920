/*
 * Gives download tests local servers with answers they choose. A test registers one route for each
 * path, and a single handler for GET requests counts the request, copies the route and answers
 * from it. The handler runs on the server's threads while the test changes routes and reads
 * counts, so one mutex guards the routes, hits and queries. Beside it stand helpers that build
 * gzip data and a second server that takes connections but never answers.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
    // Counted before the route is looked up, so a request answered with 404 is a hit too. Count
    // takes the mutex itself and must stay outside the locked block below, as the mutex cannot be
    // locked twice by one thread.
    Count(req.path, query);
    Route route;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      // The copy lets the lock go before the answer is built, so a test can replace the route
      // meanwhile.
      route = it->second;
    }
    // A location wins over everything else in the route: status and body are not used.
    if (!route.location.empty()) {
      res.set_redirect(route.location);
      return;
    }
    res.status = route.status;
    if (!route.contentEncoding.empty()) res.set_header("Content-Encoding", route.contentEncoding);
    if (route.chunked > 0) {
      std::size_t total = route.chunked;
      // The provider is called after this handler has returned, so it holds total and sent by
      // value.
      res.set_chunked_content_provider("application/octet-stream",
                                       [total, sent = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
                                         // Blocks of 64 KiB, the last one shorter: 150000 bytes go
                                         // out as 65536, 65536 and 18928. A failed write, as when
                                         // the client has gone, ends the transfer.
                                         std::string block(std::min<std::size_t>(64 * 1024, total - sent), 'x');
                                         if (!sink.write(block.data(), block.size())) return false;
                                         sent += block.size();
                                         if (sent >= total) sink.done();
                                         return true;
                                       });
      return;
    }
    res.set_content(route.body, route.contentType.c_str());
  });
  // One request per connection: a client that keeps its connection open must not hold up
  // stopping the server.
  server_->set_keep_alive_max_count(1);
  // The system picks a free port, and it is known before the thread starts, so Url has it from the
  // beginning.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("TestHttpServer: cannot bind 127.0.0.1");
  // The loop after this waits until the server runs, so a test can connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
  // Stopping makes the listening call return; joining first would wait for a thread that never
  // ends.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::Serve(const std::string& path, std::string body, std::string contentType) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new Route replaces the old one whole, so nothing of an earlier answer for this path remains.
  // Its hit count goes on.
  Route r;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  routes_[path] = std::move(r);
}

void TestHttpServer::ServeStatus(const std::string& path, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route r;
  r.status = status;
  r.body = "status " + std::to_string(status);
  r.contentType = "text/plain";
  routes_[path] = std::move(r);
}

// With 0 bytes the handler does not take the chunked way and sends an ordinary empty body.
void TestHttpServer::ServeChunked(const std::string& path, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route r;
  r.chunked = bytes;
  routes_[path] = std::move(r);
}

void TestHttpServer::ServeGzipped(const std::string& path, std::string gzipped) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route r;
  r.body = std::move(gzipped);
  r.contentType = "application/octet-stream";  // a type the server never compresses again
  r.contentEncoding = "gzip";
  routes_[path] = std::move(r);
}

void TestHttpServer::ServeRedirect(const std::string& path, std::string location) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route r;
  r.location = std::move(location);
  routes_[path] = std::move(r);
}

void TestHttpServer::Count(const std::string& path, const std::string& query) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++hits_[path];
  // Only the latest query is kept, and a request without one overwrites it with empty text.
  // LastQuery therefore answers the same for that as for a path never requested.
  queries_[path] = query;
}

int TestHttpServer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

std::string TestHttpServer::LastQuery(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = queries_.find(path);
  return it == queries_.end() ? std::string() : it->second;
}

namespace {

/// Deflates `piece` `repeat` times over into one gzip stream.
std::string GzipRepeated(std::string_view piece, std::size_t repeat) {
  z_stream z{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("Gzip: zlib cannot be set up");
  std::string out;
  char buffer[1 << 16];
  // One pass more than repeat: the last has no input and only finishes the stream. With repeat 1,
  // pass 0 feeds the piece and pass 1 writes what is still held back and the trailer.
  for (std::size_t i = 0; i <= repeat; ++i) {
    const bool last = i == repeat;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(piece.size());
    // A buffer filled to the end may mean that more output is waiting, so deflate is called again
    // until it leaves room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string Gzip(std::string_view bytes) { return GzipRepeated(bytes, 1); }

std::string GzipOfZeros(std::size_t inflatedBytes) {
  // The same 1 MiB block is fed again and again, so the full size is never in memory: 3 MiB are
  // three passes over it.
  const std::size_t piece = 1 << 20;
  if (inflatedBytes % piece != 0) throw std::invalid_argument("GzipOfZeros: whole MiB only");
  return GzipRepeated(std::string(piece, '\0'), inflatedBytes / piece);
}

// Listens but never accepts. The system completes the connection and queues it, so a client
// connects and then waits for an answer that does not come, which is what a timeout needs.
SilentServer::SilentServer() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname then tells which one it gave.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("SilentServer: cannot listen on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

SilentServer::~SilentServer() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SilentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}
