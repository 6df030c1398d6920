// The browser's web requests: the same WebRequestSystem, with the transfers made by the
// browser's fetch (emscripten's fetch API) instead of libcurl. The browser calls back between
// frames on the main thread; the bytes are handed to the request's body there and the request
// is delivered by the next Poll, as on the desktop. The browser decodes compressed answers
// itself. file:// addresses name files of the page's own content, which are read directly.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/net/WebRequestSystem.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

unsigned long FetchMilliseconds(double seconds) {
  if (!(seconds > 0)) return 0;  // 0: no limit
  const double ms = std::ceil(seconds * 1000.0);
  return ms > 2.0e9 ? 2000000000UL : static_cast<unsigned long>(ms);
}

/// The path of a file:// address ("file:///content/x.plist?nocache=1" -> "/content/x.plist").
std::string FilePath(const std::string& url) {
  std::string path = url.substr(std::strlen("file://"));
  if (const auto q = path.find('?'); q != std::string::npos) path.resize(q);
  return path;
}

}  // namespace

// The callbacks need the request's private state.
struct WebRequestAccess {
  static void Arrived(emscripten_fetch_t* fetch) {
    auto* r = static_cast<WebRequest*>(fetch->userData);
    if (!r || r->handle_ != fetch) return;
    r->responseCode_ = fetch->status;
    r->statusLine_ = "HTTP " + std::to_string(fetch->status) + " " + fetch->statusText;
    if (fetch->numBytes > r->body_.limit()) {
      r->body_.Clear();
      Close(*r);
      r->Finish("response larger than " + std::to_string(r->body_.limit()) + " bytes");
      return;
    }
    r->body_.Receive(reinterpret_cast<const std::uint8_t*>(fetch->data), static_cast<std::size_t>(fetch->numBytes),
                     false);
    Close(*r);
    std::string error = r->body_.error();
    if (error.empty() && r->responseCode_ >= 400) error = r->statusLine_;
    r->Finish(std::move(error));
  }
  static void Failed(emscripten_fetch_t* fetch) {
    auto* r = static_cast<WebRequest*>(fetch->userData);
    if (!r || r->handle_ != fetch) return;
    r->responseCode_ = fetch->status;
    std::string error = fetch->status >= 400 ? "HTTP " + std::to_string(fetch->status) + " " + fetch->statusText
                        : fetch->status == 0 ? std::string("the server cannot be reached")
                                             : "HTTP error " + std::to_string(fetch->status);
    Close(*r);
    r->body_.Clear();
    r->Finish(std::move(error));
  }
  static void Close(WebRequest& r) {
    if (!r.handle_) return;
    auto* fetch = static_cast<emscripten_fetch_t*>(r.handle_);
    r.handle_ = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
  }
  static void ReadFile(WebRequest& r) {
    std::vector<std::uint8_t> bytes;
    if (!Files::ReadBytes(FilePath(r.resolvedUrl_), bytes)) {
      r.Finish("Couldn't read a file: " + FilePath(r.resolvedUrl_));
      return;
    }
    if (bytes.size() > r.body_.limit()) {
      r.Finish("response larger than " + std::to_string(r.body_.limit()) + " bytes");
      return;
    }
    r.body_.Receive(bytes.data(), bytes.size(), false);
    r.Finish(r.body_.error());
  }
};

WebRequestSystem::WebRequestSystem(Engine& engine) { ApplyOptions(engine.options().net); }

WebRequestSystem::~WebRequestSystem() { AbortAll(); }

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
  r.body_.Reset(settings.maxResponseBytes);
  if (r.resolvedUrl_.rfind("file:", 0) == 0) {
    WebRequestAccess::ReadFile(r);
    return;
  }
  if (r.resolvedUrl_.rfind("http:", 0) != 0 && r.resolvedUrl_.rfind("https:", 0) != 0) {
    r.Finish("WebRequest: only http, https and file addresses are fetched");
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = FetchMilliseconds(settings.timeoutSeconds);
  attr.userData = &r;
  attr.onsuccess = &WebRequestAccess::Arrived;
  attr.onerror = &WebRequestAccess::Failed;
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, r.resolvedUrl_.c_str());
  if (!fetch) {
    r.Finish("WebRequest: the request could not be started");
    return;
  }
  // The browser may have answered already (and finished the request).
  if (!r.done_) r.handle_ = fetch;
}

void WebRequestSystem::Remove(WebRequest& r) { WebRequestAccess::Close(r); }

void WebRequestSystem::Complete(WebRequest&, int) {}
void WebRequestSystem::FinishTransfer(WebRequest&, int) {}
void WebRequestSystem::BeginFrame(WebRequest&) {}

void WebRequestSystem::Poll() {
  if (requests_.empty()) return;
  DeliverFinished();
}

[[maybe_unused]] static const int kWebRequestSystemFetch = RegisterEngineSystem(
    "web requests", 50,
    [](Engine& e) -> std::unique_ptr<EngineSystem> { return std::make_unique<WebRequestSystem>(e); });
