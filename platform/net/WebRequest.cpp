/*
 * Gives out web requests, tracks each until its outcome is fixed and hands the result to a
 * callback. Get passes a new request to the running WebRequestSystem, the answer gathers in body_,
 * and Finish sets done_ and the error once. Callbacks run later, from DeliverFinished, which
 * empties finished requests out of the system's list; delivered_ marks those that are owed no
 * further callback. ResolveAddress separately turns relative file addresses into absolute ones
 * inside the content folders.
 */
#include "platform/net/WebRequest.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/image/PictureCodec.h"
#include "platform/net/WebRequestSystem.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <filesystem>
#include <span>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileScheme = "file://";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

/// Percent-encodes every byte of a path that is not unreserved or "/".
std::string EncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 positive, so both digit indexes stay in 0..15. A space
  // (32) becomes "%20".
  for (unsigned char c : path) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
  WebRequestSystem* system = WebRequestSystem::Current();
  // Such a request comes back already done, and its callback will not run; the caller has to look
  // at the error.
  if (!system) {
    request->Finish("WebRequest: no engine is running");
    request->delivered_ = true;
    return request;
  }
  system->Start(request);
  return request;
}

float WebRequest::progress() const {
  if (done_) return 1.0f;
  if (!handle_) return 0.0f;
#ifdef __EMSCRIPTEN__
  return 0.0f;  // the browser hands the answer over whole
#else
  curl_off_t length = -1;
  curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length <= 0) return 0.0f;
  // The length counts bytes as sent while body_ holds decoded ones, so 1000 gzip bytes inflated to
  // 4000 would give 4 without the cap.
  return std::min(1.0f, static_cast<float>(static_cast<double>(body_.bytes().size()) / static_cast<double>(length)));
#endif
}

std::string WebRequest::text() const {
  const std::vector<std::uint8_t>& bytes = body_.bytes();
  std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (StartsWith(s, "\xEF\xBB\xBF")) s.remove_prefix(3);
  return std::string(s);
}

std::shared_ptr<const Picture> WebRequest::picture() const {
  // A failed decode counts as done too and is not repeated. Asking before the end leaves the flag
  // unset, so a later call still decodes.
  if (!pictureDecoded_ && done_) {
    pictureDecoded_ = true;
    std::string why;
    if (auto p = PictureCodec::Decode(std::span<const std::uint8_t>(body_.bytes()), &why))
      picture_ = std::make_shared<const Picture>(std::move(*p));
    else
      pictureError_ = why;
  }
  if (!done_) pictureError_ = "the request has not finished";
  return picture_;
}

void WebRequest::Abort() {
  if (done_) return;
  if (WebRequestSystem* system = WebRequestSystem::Current()) system->Remove(*this);
  Finish("Request aborted");
}

// The first outcome wins; later calls change nothing.
void WebRequest::Finish(std::string error) {
  if (done_) return;
  done_ = true;
  error_ = std::move(error);
}

WebRequestSettings& WebRequest::settings() {
  static WebRequestSettings fallback;  // no engine: nothing is sent anyway
  WebRequestSystem* system = WebRequestSystem::Current();
  return system ? system->settings : fallback;
}

std::string WebRequest::ResolveAddress(const std::string& url, std::string& error) {
  if (!StartsWith(url, kFileScheme)) return url;
  std::string rest = url.substr(kFileScheme.size());
  if (rest.empty() || rest.front() == '/' || StartsWith(rest, "localhost/")) return url;  // an absolute file address

  // A file of the content folders; the query and fragment do not belong to the path.
  std::string relative = rest.substr(0, rest.find_first_of("?#"));
  std::string suffix = rest.substr(relative.size());
  fs::path rel(relative);
  // Percent signs are refused because the path is looked up undecoded, and backslashes because
  // only some platforms split a path at them, which the ".." test below relies on.
  bool climbs = relative.empty() || relative.find('\\') != std::string::npos || relative.find('%') != std::string::npos;
  for (const auto& part : rel)
    if (part == "..") climbs = true;
  if (climbs) {
    error = "WebRequest: content address may not leave the content folders: " + url;
    return {};
  }
  if (!Engine::HasCurrent()) {
    error = "WebRequest: no engine is running";
    return {};
  }
  auto found = Resources::Get().Find(rel);
  if (!found) {
    error = "WebRequest: no content file " + relative + " for " + url;
    return {};
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(*found, ec);
  if (ec) absolute = *found;
  // The suffix is added after encoding, or its "?" would turn into "%3F".
  return std::string(kFileScheme) + EncodePath(absolute.lexically_normal().string()) + suffix;
}

void WebRequestSystem::DeliverFinished() {
  std::vector<std::shared_ptr<WebRequest>> finished;
  // Finished requests leave the list before any callback runs, so a callback that changes
  // requests_ cannot upset this walk; the copied pointers keep them alive.
  std::erase_if(requests_, [&](const std::shared_ptr<WebRequest>& r) {
    if (!r->done_) return false;
    finished.push_back(r);
    return true;
  });
  for (auto& r : finished) {
    if (r->delivered_) continue;
    r->delivered_ = true;
    if (!r->onCompleted) continue;
    // Moving the callback out releases its captures after the call, even when it holds the request
    // itself.
    auto callback = std::move(r->onCompleted);
    r->onCompleted = nullptr;
    try {
      callback(*r);
    } catch (const std::exception& ex) {
      Log::Error("WebRequest: completion callback for {} failed: {}", r->url_, ex.what());
    }
  }
}

void WebRequestSystem::ApplyOptions(const NetOptions& net) {
  // An option that is not set keeps the present value; a given zero replaces it.
  settings.connectTimeoutSeconds = net.connectTimeoutSeconds.value_or(settings.connectTimeoutSeconds);
  settings.timeoutSeconds = net.timeoutSeconds.value_or(settings.timeoutSeconds);
  settings.maxResponseBytes = net.maxResponseBytes.value_or(settings.maxResponseBytes);
}

void WebRequestSystem::AbortAll() {
  for (auto& r : requests_) {
    Remove(*r);
    // A request already done but undelivered keeps its own result here, yet loses its callback as
    // well.
    r->Finish("Request aborted");
    r->delivered_ = true;  // the engine is gone: no callbacks any more
  }
  requests_.clear();
}
