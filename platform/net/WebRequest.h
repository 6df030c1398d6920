#pragma once
// One web request (a GET), sent through libcurl's multi interface and driven from the frame
// loop (WebRequestSystem), so nothing ever blocks a frame and the completion callback runs
// on the main thread. A request is an AsyncOperation, so a routine can wait for it:
//
//   auto request = WebRequest::Get("https://example.com/config.plist");
//   co_await WaitFor(request);
//   if (request->error().empty()) Use(request->text());
//
// or a callback can take the result: `request->onCompleted = [](WebRequest& r) { ... };`
// (called once, in the frame after the request has finished, also after an error or Abort).
//
// Addresses: http://, https:// and file://. A file:// address whose path does not begin with
// "/" names a file in the content folders ("file://config/AppConfig.plist"); it is resolved
// when the request is made and may not climb out of them with "..". A query ("?nocache=1")
// is allowed on file addresses and ignored. Redirects are followed to http(s) only.
//
// Limits (WebRequestSettings, per engine): connect and total timeouts, a largest response (a
// bigger one fails with an error text, however the server sends it, a gzip response counted
// as it inflates), and a share of bytes per frame, so that no frame spends long on a response
// however fast and however compressed it comes (ResponseBody).

#include "platform/core/Routine.h"
#include "platform/image/Picture.h"
#include "platform/net/ResponseBody.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct WebRequestSettings {
  /// Seconds to wait for a connection; 0 or less waits without limit.
  double connectTimeoutSeconds = 10;
  /// Seconds for the whole request; 0 or less waits without limit.
  double timeoutSeconds = 30;
  /// Largest response body, bytes (after decompression).
  std::size_t maxResponseBytes = 16u << 20;
  /// Most response bytes (after decompression) one request takes in a frame; 0: no limit.
  /// Local files are read whole.
  std::size_t maxBytesPerFrame = 512u << 10;
};

class WebRequest : public AsyncOperation {
 public:
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  /// Starts a GET request on the running engine. Never null: a request that cannot start
  /// (bad address, no engine) finishes with an error text.
  static std::shared_ptr<WebRequest> Get(std::string url);

  /// The address as asked for.
  const std::string& url() const { return url_; }
  /// The address sent (content file addresses resolved); empty when it could not be resolved.
  const std::string& resolvedUrl() const { return resolvedUrl_; }

  bool isDone() const override { return done_; }
  /// 0..1 by the bytes received of the announced length (0 while it is unknown).
  float progress() const override;

  /// Empty while running and after success; otherwise why it failed (network error,
  /// "HTTP/1.1 500 Internal Server Error", a timeout, a response over the size limit).
  const std::string& error() const { return error_; }
  bool succeeded() const { return done_ && error_.empty(); }
  /// HTTP status code (0 for file addresses and when no answer came).
  long responseCode() const { return responseCode_; }
  /// The response body as received (also kept after an HTTP error status).
  const std::vector<std::uint8_t>& bytes() const { return body_.bytes(); }
  /// The body as UTF-8 text (a leading byte-order mark removed).
  std::string text() const;
  /// Moves the body out, once the request is done (bytes() is empty afterwards): for a caller
  /// that hands a large body on without copying it.
  std::vector<std::uint8_t> TakeBytes() { return body_.TakeBytes(); }
  /// The body decoded as a PNG or JPEG picture (once, on first use); null when it is none.
  std::shared_ptr<const Picture> picture() const;
  /// Why picture() gave none.
  const std::string& pictureError() const { return pictureError_; }

  /// Stops the request; it finishes with the error "Request aborted".
  void Abort();

  /// Called once on the main thread when the request has finished (success or not).
  std::function<void(WebRequest&)> onCompleted;

  /// The settings of the running engine's requests (new requests use them).
  static WebRequestSettings& settings();

  /// The address to send for `url`: content file addresses resolved to an absolute file://
  /// address; other addresses unchanged. Empty with `error` set when it cannot be resolved.
  static std::string ResolveAddress(const std::string& url, std::string& error);

 private:
  friend class WebRequestSystem;
  friend struct WebRequestAccess;
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  void Finish(std::string error);

  std::string url_;
  std::string resolvedUrl_;
  bool done_ = false;
  bool delivered_ = false;
  std::string error_;
  long responseCode_ = 0;
  std::string statusLine_;
  ResponseBody body_;
  bool mayPause_ = false;   // a network transfer (local files cannot be held)
  bool paused_ = false;     // held by curl until the next frame
  bool received_ = false;   // the transfer has ended; held compressed bytes are still decoded
  void* handle_ = nullptr;  // the curl easy handle while running
  char curlError_[256] = {};
  mutable bool pictureDecoded_ = false;
  mutable std::shared_ptr<const Picture> picture_;
  mutable std::string pictureError_;
};
