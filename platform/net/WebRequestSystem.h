#pragma once
// Drives the engine's web requests: one libcurl multi handle per engine, polled at the start
// of every frame (no waiting), so transfers progress between frames and every completion
// callback runs on the main thread. Each poll gives every request a new share of bytes
// (WebRequestSettings::maxBytesPerFrame); a request that has used its share is held by curl
// until the next poll. Ending the engine aborts what is still running (without
// callbacks).
//
// Settings come from the engine options (EngineOptions::net, the command line's --net-...
// options); code may change `settings` at any time.

#include "platform/core/EngineOptions.h"
#include "platform/core/EngineSystem.h"
#include "platform/net/WebRequest.h"

#include <memory>
#include <vector>

class WebRequestSystem : public EngineSystem {
 public:
  explicit WebRequestSystem(Engine& engine);
  ~WebRequestSystem() override;

  /// The running engine's system; null when there is none.
  static WebRequestSystem* Current();

  WebRequestSettings settings;

  /// Hands a request to curl (or finishes it with an error when it cannot start).
  void Start(const std::shared_ptr<WebRequest>& request);
  /// Moves transfers on and delivers finished requests. Called every frame; tests may call it.
  void Poll();
  /// Requests not yet delivered.
  std::size_t activeCount() const { return requests_.size(); }

  /// Takes a running request away from curl (it stays undelivered until it is finished).
  void Remove(WebRequest& request);

  void BeginFrame() override { Poll(); }

 private:
  /// Takes the limits the engine options set (the command line's --net-... options).
  void ApplyOptions(const NetOptions& net);
  /// Ends every request still running, without callbacks: the engine is going away.
  void AbortAll();
  /// Delivers finished requests; callbacks may start new ones, which wait for the next poll.
  void DeliverFinished();
  /// The transfer has ended: finishes the request, or leaves it to decode what it holds.
  void Complete(WebRequest& request, int curlResult);
  /// Finishes the request with the error its transfer and body tell.
  void FinishTransfer(WebRequest& request, int curlResult);
  /// A new frame's share for the request: held bytes decoded, a held transfer let go on.
  void BeginFrame(WebRequest& request);

  void* multi_ = nullptr;  // CURLM*
  std::vector<std::shared_ptr<WebRequest>> requests_;
};
