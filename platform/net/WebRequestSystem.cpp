/*
 * Start adds a request to requests_ and gives curl an easy handle for it; each Poll hands out
 * shares, runs the transfers, passes ended ones to Complete and then delivers. curl calls Body and
 * Header from inside curl_multi_perform or curl_easy_pause, and both write straight into the
 * request. If a transfer ends while its body still holds compressed bytes, the request waits with
 * received_ set until later frames have decoded them. FinishTransfer then picks the error text and
 * finishes the request.
 */
#include "platform/net/WebRequestSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

// Rounding up keeps a tiny positive limit from becoming 0: 0.0004 s gives 1 ms.
long Milliseconds(double seconds) {
  if (!(seconds > 0)) return 0;  // 0: no limit for curl
  double ms = std::ceil(seconds * 1000.0);
  return ms > 2.0e9 ? 2000000000L : static_cast<long>(ms);
}

}  // namespace

// The callbacks need the request's private state.
struct WebRequestAccess {
  static size_t Body(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    switch (r->body_.Receive(reinterpret_cast<const std::uint8_t*>(data), n, r->mayPause_)) {
      case ResponseBody::Take::Taken:
        return n;
      case ResponseBody::Take::Pause:
        r->paused_ = true;  // this frame's share is used up: curl holds the bytes until the next
        return CURL_WRITEFUNC_PAUSE;
      case ResponseBody::Take::Abort:
        break;
    }
    return 0;  // makes curl stop with a write error
  }
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {  // a status line (one per response, redirects included)
      r->statusLine_ = std::string(line);
      r->body_.Reset(r->body_.limit());  // the body of a redirect is not the answer
    } else if (IsHeader(line, "content-encoding")) {
      r->body_.SetContentEncoding(line.substr(line.find(':') + 1));
    }
    return n;
  }
  /// Whether `line` is the header `name` (names compared ignoring case).
  static bool IsHeader(std::string_view line, std::string_view name) {
    // The length test comes first so that the colon's position lies inside the line. `name` must
    // be lower case, since only the line's letters are folded.
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char c = line[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != name[i]) return false;
    }
    return true;
  }
};

WebRequestSystem::WebRequestSystem(Engine& engine) {
  static std::once_flag once;
  // libcurl's global setup is for the whole process, so a second system must not repeat it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (!multi_) Log::Error("WebRequestSystem: libcurl could not be set up; web requests will fail");
  ApplyOptions(engine.options().net);
}

WebRequestSystem::~WebRequestSystem() {
  AbortAll();
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

WebRequestSystem* WebRequestSystem::Current() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<WebRequestSystem>() : nullptr;
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& request) {
  requests_.push_back(request);  // delivered by Poll, also when it fails right here
  WebRequest& r = *request;
  std::string error;
  r.resolvedUrl_ = WebRequest::ResolveAddress(r.url_, error);
  if (r.url_.empty()) error = "WebRequest: empty address";
  if (!error.empty()) {
    r.Finish(error);
    return;
  }
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    r.Finish("WebRequest: libcurl is not available");
    return;
  }
  // The size limit is taken once, here; maxBytesPerFrame is read anew in each frame.
  r.body_.Reset(settings.maxResponseBytes);
  r.mayPause_ = r.resolvedUrl_.rfind("file:", 0) != 0;
  curl_easy_setopt(easy, CURLOPT_URL, r.resolvedUrl_.c_str());
  // curl keeps bare pointers to the request and its error buffer; the shared pointer in requests_
  // keeps them valid while the transfer runs.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.curlError_);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Compressed answers are decoded here (ResponseBody), not by curl, so that a response is
  // inflated only as far as the limit and a frame's share allow.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "FigurineCritters");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(settings.timeoutSeconds));
  // curl compares the size as sent; body_ applies the same limit to the inflated bytes.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestAccess::Body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequestAccess::Header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
  if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    r.Finish("WebRequest: the request could not be started");
    return;
  }
  r.handle_ = easy;
}

// Clearing handle_ makes a second call do nothing, which FinishTransfer relies on after Complete.
void WebRequestSystem::Remove(WebRequest& r) {
  if (!r.handle_) return;
  CURL* easy = static_cast<CURL*>(r.handle_);
  curl_multi_remove_handle(Multi(multi_), easy);
  curl_easy_cleanup(easy);
  r.handle_ = nullptr;
}

void WebRequestSystem::Complete(WebRequest& r, int curlResult) {
  CURL* easy = static_cast<CURL*>(r.handle_);
  long code = 0;
  // Has to be read before Remove frees the handle.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  r.responseCode_ = code;
  Remove(r);
  // Every byte has arrived, but compressed bytes wait for the next frames' shares.
  if (curlResult == CURLE_OK && r.body_.error().empty() && r.body_.holding()) {
    // With handle_ now null, curl reports nothing more for this request; BeginFrame brings it to
    // its end.
    r.received_ = true;
    return;
  }
  FinishTransfer(r, curlResult);
}

// The first match wins: the body's own error, then curl's, then a cut-off body, then the HTTP
// status. A 404 whose gzip body is incomplete is thus reported as cut off.
void WebRequestSystem::FinishTransfer(WebRequest& r, int curlResult) {
  Remove(r);
  const auto result = static_cast<CURLcode>(curlResult);
  std::string error;
  if (!r.body_.error().empty()) {
    error = r.body_.error();
  } else if (result == CURLE_FILESIZE_EXCEEDED) {
    error = "response larger than " + std::to_string(r.body_.limit()) + " bytes";
  } else if (result != CURLE_OK) {
    error = r.curlError_[0] ? std::string(r.curlError_) : std::string(curl_easy_strerror(result));
  } else if (!r.body_.complete()) {
    error = "the compressed response is cut off";
  } else if (r.responseCode_ >= 400) {
    error = r.statusLine_.empty() ? "HTTP error " + std::to_string(r.responseCode_) : r.statusLine_;
  }
  // An HTTP error status or a timeout alone leaves the body readable.
  if (!r.body_.error().empty() || result == CURLE_FILESIZE_EXCEEDED) r.body_.Clear();  // a failed response keeps none
  r.Finish(std::move(error));
}

void WebRequestSystem::BeginFrame(WebRequest& r) {
  if (r.done_) return;
  r.body_.BeginFrame(settings.maxBytesPerFrame);
  // Decoding held bytes can fail, for example at the size limit. CURLE_OK is enough here, as
  // FinishTransfer tests the body's error first.
  if (!r.body_.error().empty()) {
    FinishTransfer(r, CURLE_OK);
  } else if (r.received_) {
    if (!r.body_.holding()) FinishTransfer(r, CURLE_OK);
  } else if (r.paused_ && r.handle_) {
    // A new share: curl hands the held bytes over at once (they may be held again).
    r.paused_ = false;
    // Body can run inside this call and set paused_ again, so the flag is cleared before it.
    // Clearing it afterwards would lose the new pause, and the transfer would never be resumed.
    curl_easy_pause(static_cast<CURL*>(r.handle_), CURLPAUSE_CONT);
  }
}

void WebRequestSystem::Poll() {
  if (requests_.empty()) return;
  // Shares come before curl_multi_perform, so bytes that arrive in this poll count against the new
  // share.
  for (auto& r : requests_) BeginFrame(*r);
  if (multi_) {
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      WebRequest* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      // Complete frees the handle, which also invalidates msg, so the result is passed by value
      // and msg is not used afterwards.
      if (r && r->handle_ == msg->easy_handle) Complete(*r, msg->data.result);
    }
  }
  DeliverFinished();
}

// The constant exists only so that the registration runs during static initialization.
[[maybe_unused]] static const int kWebRequestSystem = RegisterEngineSystem(
    "web requests", 50,
    [](Engine& e) -> std::unique_ptr<EngineSystem> { return std::make_unique<WebRequestSystem>(e); });
