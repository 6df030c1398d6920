#pragma once
// General downloads: bytes and text, and pictures with a file cache in the persistent-data
// folder ("GameEngineDownloadCache"). Cached pictures never expire; `noCache` bypasses the
// cache and leaves it unwritten.
//
//   GameEngineDownload::Instance()->Download(url, [](const std::vector<std::uint8_t>* bytes,
//                                                    const std::string* text) { ... });
//   GameEngineDownload::Instance()->DownloadImage(url, [](std::shared_ptr<Texture> t) { ... });
//
// Cache file names can never leave the cache folder: "/", "\", control characters and NUL
// become "_", every ".." becomes "__" and a name of a single "." becomes "_"; a name taken
// from the last segment of an address starts with a short hash of the whole address (so two
// addresses that end alike never share a file) and is cut to kMaxNameBytes. A cached file
// that no longer decodes is deleted and fetched again; a response that is no picture is a
// failed download and is not cached.

#include "framework/core/GameEngineSingleton.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameEngineDownload : public GameEngineSingleton<GameEngineDownload> {
 public:
  /// The cache folder below the persistent-data folder.
  static constexpr const char* kCacheFolder = "GameEngineDownloadCache";
  /// Longest part of a cache name taken from an address, bytes (the hash comes on top).
  static constexpr std::size_t kMaxNameBytes = 100;

  /// Receives the response's bytes and text, or neither (null) when the download failed.
  using DownloadCallback = std::function<void(const std::vector<std::uint8_t>* bytes, const std::string* text)>;
  /// Receives the picture, or none when it could not be had.
  using ImageCallback = std::function<void(std::shared_ptr<Texture> texture)>;

  // Counters in declared order, each only ever increased.
  /// Requests accepted.
  std::int32_t requested = 0;
  /// Pictures answered from the cache.
  std::int32_t cacheServed = 0;
  /// Pictures written to the cache.
  std::int32_t cached = 0;
  /// Picture requests not found in the cache.
  std::int32_t cacheMiss = 0;
  std::int32_t downloadsCompleted = 0;
  std::int32_t downloadFailed = 0;

  /// GETs `url`; an empty address calls back at once with neither.
  void Download(const std::string& url, DownloadCallback onDownloaded);
  /// A picture from the cache (at once, no request) or from `url` (then written to the cache
  /// as JPEG when the address contains ".jpg", else as PNG). An empty address calls back at
  /// once with none.
  void DownloadImage(const std::string& url, ImageCallback onDownloaded, bool noCache = false,
                     const std::string& cacheName = "");

  /// The cache folder (persistent data + kCacheFolder).
  static std::filesystem::path CacheFolder();
  /// Where the picture of `url` is cached: `cacheName` made safe, or the address's last
  /// segment made safe behind a hash of the address.
  static std::filesystem::path CacheFile(const std::string& url, const std::string& cacheName);
  /// `name` with everything that could leave the folder replaced (see above).
  static std::string SafeFileName(std::string_view name);
  /// The cache name for an address: "<12 hex digits of its SHA-256>-<last segment, safe>".
  static std::string NameFromAddress(std::string_view url);

 private:
  Routine FetchBytes(std::string url, DownloadCallback onDownloaded);
  Routine FetchImage(std::string url, ImageCallback onDownloaded, std::filesystem::path cacheFile);
};
