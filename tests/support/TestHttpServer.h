#pragma once
// A web server for tests on 127.0.0.1 with an ephemeral port (cpp-httplib), running on its
// own thread until the object ends, plus a "silent" server that accepts connections and
// never answers (for timeouts).
//
//   TestHttpServer server;
//   server.Serve("/config.plist", "<plist>...</plist>");
//   server.ServeStatus("/broken", 500);
//   auto request = WebRequest::Get(server.Url("/config.plist"));

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  /// "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  /// Answers GET `path` (any query) with status 200 and `body`.
  void Serve(const std::string& path, std::string body, std::string contentType = "application/octet-stream");
  /// Answers GET `path` with `status` and a short text body.
  void ServeStatus(const std::string& path, int status);
  /// Answers GET `path` with `bytes` bytes sent in chunks, without a length announced.
  void ServeChunked(const std::string& path, std::size_t bytes);
  /// Answers GET `path` with `gzipped` as it is, announced as "Content-Encoding: gzip" (the
  /// client inflates it).
  void ServeGzipped(const std::string& path, std::string gzipped);
  /// Answers GET `path` with a redirect to `location`.
  void ServeRedirect(const std::string& path, std::string location);
  /// GET requests served so far for `path` (any query).
  int Hits(const std::string& path) const;
  /// The query text of the last request for `path` ("nocache=123.4"), empty when none.
  std::string LastQuery(const std::string& path) const;

 private:
  struct Route {
    int status = 200;
    std::string body;
    std::string contentType;
    std::size_t chunked = 0;
    std::string location;
    std::string contentEncoding;
  };
  void Count(const std::string& path, const std::string& query);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::string> queries_;
};

/// A gzip stream (RFC 1952) of `bytes`.
std::string Gzip(std::string_view bytes);
/// A gzip stream of `inflatedBytes` zero bytes (whole MiB): about a thousandth of that size.
std::string GzipOfZeros(std::size_t inflatedBytes);

/// Listens on 127.0.0.1 and never accepts or answers: a request to it ends only by timeout.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string Url(const std::string& path) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};
