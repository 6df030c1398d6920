/*
 * Fetches bytes, text and pictures over the web and hands each result to a callback, keeping
 * pictures as files for later requests. A picture request tries its cache file first and starts a
 * routine only on a miss; a plain download goes straight to its routine. Each routine waits for
 * the web request, counts the outcome and then calls back, with null on failure. The path handed
 * to the picture routine also decides whether the result is stored.
 */
#include "framework/data/GameEngineDownload.h"

#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureTexture.h"
#include "platform/net/WebRequest.h"

REGISTER_COMPONENT(GameEngineDownload) {
  t.Field("requested", &GameEngineDownload::requested);
  t.Field("cacheServed", &GameEngineDownload::cacheServed);
  t.Field("cached", &GameEngineDownload::cached);
  t.Field("cacheMiss", &GameEngineDownload::cacheMiss);
  t.Field("downloadsCompleted", &GameEngineDownload::downloadsCompleted);
  t.Field("downloadFailed", &GameEngineDownload::downloadFailed);
}

namespace fs = std::filesystem;

namespace {

std::string_view AsText(const std::vector<std::uint8_t>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

/// `s` cut to at most `n` bytes without splitting a UTF-8 character.
std::string_view CutUtf8(std::string_view s, std::size_t n) {
  // Past this check n is a valid index, and s[n] is the first byte cut off. While that is a
  // continuation byte the cut moves left: "aé" is 61 C3 A9, so n = 2 steps back to 1 and leaves
  // "a".
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Cache names

std::string GameEngineDownload::SafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 character are negative and
    // would all pass as below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(c == '/' || c == '\\' || c < 0x20 || c == 0x7F ? '_' : ch);
  }
  // Each pair is replaced in place and the search goes on from there, so "a...b" becomes "a__.b".
  for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
  if (out == ".") out = "_";
  return out;
}

std::string GameEngineDownload::NameFromAddress(std::string_view url) {
  const Crypto::Sha256Digest digest = Crypto::Sha256(url);
  static const char* hex = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 6; ++i) {
    name.push_back(hex[digest[i] >> 4]);
    name.push_back(hex[digest[i] & 15]);
  }
  std::size_t slash = url.rfind('/');
  std::string_view segment = slash == std::string_view::npos ? url : url.substr(slash + 1);
  std::string safe = SafeFileName(CutUtf8(segment, kMaxNameBytes));
  // The segment is empty when the address ends in "/"; the name is then the hash digits alone.
  if (!safe.empty()) name += "-" + safe;
  return name;
}

fs::path GameEngineDownload::CacheFolder() { return Paths::PersistentData() / kCacheFolder; }

fs::path GameEngineDownload::CacheFile(const std::string& url, const std::string& cacheName) {
  // A given name gets no hash and is not cut, so two addresses passed with the same cacheName
  // share one file.
  std::string name = cacheName.empty() ? NameFromAddress(url) : SafeFileName(cacheName);
  return CacheFolder() / name;
}

// ---------------------------------------------------------------------------------------
// Downloads

void GameEngineDownload::Download(const std::string& url, DownloadCallback onDownloaded) {
  if (url.empty()) {
    if (onDownloaded) onDownloaded(nullptr, nullptr);
    return;
  }
  ++requested;
  StartRoutine(FetchBytes(url, std::move(onDownloaded)));
}

// The arguments are taken by value because the routine outlives the call that started it;
// references would dangle after the wait.
Routine GameEngineDownload::FetchBytes(std::string url, DownloadCallback onDownloaded) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(url);
  co_await WaitFor(request);
  if (request->error().empty()) {
    ++downloadsCompleted;
    const std::string text = request->text();
    // Both pointers are good only during the call: the text is a local and the bytes belong to the
    // request. A callback must copy what it keeps.
    if (onDownloaded) onDownloaded(&request->bytes(), &text);
  } else {
    ++downloadFailed;
    Log::Warning("GameEngineDownload: {} failed: {}", url, request->error());
    if (onDownloaded) onDownloaded(nullptr, nullptr);
  }
}

void GameEngineDownload::DownloadImage(const std::string& url, ImageCallback onDownloaded, bool noCache,
                                       const std::string& cacheName) {
  if (url.empty()) {
    if (onDownloaded) onDownloaded(nullptr);
    return;
  }
  ++requested;
  // Stays empty under noCache, which tells FetchImage not to write the picture.
  fs::path cacheFile;
  // 1. The cache, unless bypassed.
  if (!noCache) {
    Files::CreateFolders(CacheFolder());
    cacheFile = CacheFile(url, cacheName);
    std::vector<std::uint8_t> bytes;
    if (Files::Exists(cacheFile) && Files::ReadBytes(cacheFile, bytes)) {
      if (auto picture = PictureCodec::Decode(bytes)) {
        ++cacheServed;
        if (onDownloaded) onDownloaded(PictureTexture::ToTexture(*picture));
        return;
      }
      Log::Warning("GameEngineDownload: cached {} does not decode; fetching it again", cacheFile.filename().string());
      // This case counts as a miss too, and cacheFile stays set, so the new picture is stored
      // under the same name.
      Files::Delete(cacheFile);
    }
    ++cacheMiss;
  }
  // 2. The request.
  StartRoutine(FetchImage(url, std::move(onDownloaded), std::move(cacheFile)));
}

Routine GameEngineDownload::FetchImage(std::string url, ImageCallback onDownloaded, fs::path cacheFile) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(url);
  co_await WaitFor(request);
  // Null for a failed request as well as for a body that is no picture; both end in the failure
  // branch below.
  std::shared_ptr<const Picture> picture = request->error().empty() ? request->picture() : nullptr;
  std::shared_ptr<Texture> texture;
  if (picture) {
    ++downloadsCompleted;
    texture = PictureTexture::ToTexture(*picture);
    if (!cacheFile.empty()) {
      // Looks at the whole address, so "a.jpg?w=5" is stored as JPEG but "a.JPG" as PNG. Decode is
      // given only the bytes, so the file's name need not match its format.
      const bool jpeg = url.find(".jpg") != std::string::npos;
      std::vector<std::uint8_t> encoded =
          jpeg ? PictureCodec::EncodeJpeg(*picture) : PictureCodec::EncodePng(*picture, PictureCodec::PngEffort::Fast);
      // A failed write only leaves the counter as it is; the caller still gets the texture.
      if (!encoded.empty() && Files::WriteAtomically(cacheFile, AsText(encoded))) ++cached;
    }
  } else {
    ++downloadFailed;
    Log::Warning("GameEngineDownload: picture {} failed: {}", url,
                 request->error().empty() ? request->pictureError() : request->error());
  }
  if (onDownloaded) onDownloaded(std::move(texture));
}
