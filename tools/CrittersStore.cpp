// critters-store: reads and writes the game's save game and other property lists, for
// players and support.
//
//   critters-store decrypt FILE        prints a store's property-list text
//   critters-store encrypt IN OUT      writes a store from a property-list file
//   critters-store convert IN OUT      reads any XML property list, writes it in the game's form
//   critters-store get FILE KEY        prints one value by key or path ("Ads/Pacing")
//
// Damaged stores (such as the copies the game sets aside) are read as the game reads them:
// decrypt prints whatever decrypts, get looks in the entries that still read; both warn on
// stderr that the store is damaged.
//
// The storage key is the game's own setting: CRITTERS_STORAGE_KEY when set, otherwise the
// build settings in the content folder (--content-dir searches another folder first). It is
// never printed. Errors end with one line on stderr and a non-zero exit status.

#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEnginePropertyList.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/CommandLineParser.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

/// A failure the tool reports as its one line.
struct Failure {
  std::string message;
};

struct Options {
  std::vector<std::string> contentDirs;
};

/// The first error or warning logged while it lives, to explain a failure in one line.
class FirstProblem {
 public:
  std::string Text() const {
    for (const auto& e : capture_.Entries())
      if (e.level != LogLevel::Info) return e.message;
    return {};
  }

 private:
  LogCapture capture_;
};

std::string Because(const FirstProblem& p) {
  std::string t = p.Text();
  return t.empty() ? std::string() : " (" + t + ")";
}

std::string StorageKeyOrFail(const Options& o) {
  EngineOptions eo;
  eo.headless = true;
  eo.contentDirs = o.contentDirs;
  Engine engine(eo);
  std::string key = GameEngineStorage::StorageKey();
  if (key.empty()) throw Failure{"no storage key: set CRITTERS_STORAGE_KEY or check the build settings"};
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    throw Failure{"the storage key is not 16, 24 or 32 characters long"};
  return key;
}

std::vector<std::uint8_t> ReadOrFail(const std::string& file) {
  std::vector<std::uint8_t> bytes;
  if (!Files::Exists(file)) throw Failure{file + ": no such file"};
  // A store is its text and up to 16 bytes of fill; a plain list is its text.
  const ReadStatus read = Files::ReadBytesBounded(file, bytes, ParseLimits::DocumentBytesPlus(16));
  if (read == ReadStatus::TooLarge)
    throw Failure{file + ": is larger than " + std::to_string(ParseLimits::maxDocumentBytes) + " bytes"};
  if (read != ReadStatus::Ok) throw Failure{file + ": cannot be read"};
  return bytes;
}

template <typename... Args>
void Warn(FormatString<Args...> pattern, Args&&... args) {
  std::fprintf(stderr, "critters-store: warning: %s\n", Format(pattern, std::forward<Args>(args)...).c_str());
}

/// The store read as the game reads it. Fails only when nothing of it decrypts to text: a
/// whole decryption with a fill that makes sense, or entries that still read.
GameEngineStorage::StoreReading ReadStoreOrFail(const std::string& file, const std::string& key,
                                                GameEnginePropertyList& doc) {
  std::vector<std::uint8_t> bytes = ReadOrFail(file);
  if (bytes.empty()) throw Failure{file + ": is empty"};
  GameEngineStorage::StoreReading reading = GameEngineStorage::ReadStore(bytes, key, doc);
  if (reading.condition == GameEngineStorage::StoreCondition::Unreadable && !reading.decrypted)
    throw Failure{file + ": does not decrypt to a property list with the storage key (another key, or damaged)"};
  return reading;
}

/// One line on what a damaged store still holds.
void WarnWhenDamaged(const std::string& file, const GameEngineStorage::StoreReading& reading,
                     const GameEnginePropertyList& doc) {
  switch (reading.condition) {
    case GameEngineStorage::StoreCondition::Intact:
      return;
    case GameEngineStorage::StoreCondition::Damaged:
      Warn("{} is damaged: {} entries still read, {} do not", file, doc.Count(), reading.skipped.size());
      return;
    case GameEngineStorage::StoreCondition::Unreadable:
      Warn("{} decrypts, but not to a property list", file);
      return;
  }
}

GameEnginePropertyList LoadPlainOrFail(const std::string& file) {
  if (!Files::Exists(file)) throw Failure{file + ": no such file"};
  GameEnginePropertyList doc;
  FirstProblem problem;
  if (!doc.LoadFromFile(file)) throw Failure{file + ": not a readable XML property list" + Because(problem)};
  return doc;
}

bool LooksLikeXml(const std::vector<std::uint8_t>& bytes) {
  size_t i = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
  return i < bytes.size() && bytes[i] == '<';
}

/// Writes with the game's own atomic write (through "<file>.tmp", flushed to disk, renamed
/// over the old file, the folder flushed), so an interrupted or crashed tool leaves the old or
/// the new file, never a torn one: a store it writes may be the player's only copy.
void WriteOrFail(const GameEnginePropertyList& doc, const std::string& file, std::optional<std::string> key) {
  FirstProblem problem;
  std::string text = doc.SaveToString();
  if (text.empty()) throw Failure{file + ": cannot be written" + Because(problem)};
  std::string bytes;
  if (key) {
    auto cipher = GameEngineCrypt::encrypt(text, *key);
    if (!cipher) throw Failure{file + ": cannot be encrypted"};
    bytes.assign(cipher->begin(), cipher->end());
  } else {
    bytes = std::move(text);
  }
  if (!Files::WriteAtomically(file, bytes)) throw Failure{file + ": cannot be written"};
}

std::string ValueText(const PlistValue& v) {
  switch (KindOf(v)) {
    case PlistKind::Bool:
      return std::get<bool>(v) ? "true" : "false";
    case PlistKind::Date:
      return std::get<DateTime>(v).ToIsoUtc();
    case PlistKind::Dict: {
      const auto& d = std::get<std::shared_ptr<GameEnginePropertyList>>(v);
      return d ? d->SaveToString() : std::string();
    }
    case PlistKind::Array: {
      std::string out;
      const auto& a = std::get<std::shared_ptr<PlistArray>>(v);
      if (a)
        for (size_t i = 0; i < a->items.size(); ++i) out += (i ? "\n" : "") + ValueText(a->items[i]);
      return out;
    }
    default:
      return GameEnginePropertyList::TextOf(v);
  }
}

/// Ends the process at once: the system takes back the memory, so the documents are not
/// freed one entry at a time (a measurable part of a short command's run).
[[noreturn]] void Finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleEnabled(false);
  Options o;
  CommandLineParser app("critters-store: reads and writes Figurine Critters save games and property lists");
  app.RequireSubcommand();
  app.SetVersion("critters-store " + std::string(Version::Game()), "Print the version and quit");
  app.Add("--content-dir", o.contentDirs, "Content folder searched for the build settings before the built-in one")
      .ExistingFolder();

  std::string file, in, out, key;
  CommandLineParser& decrypt = app.Subcommand("decrypt", "Print a store's property-list text");
  decrypt.Add("FILE", file, "The store (gameData.plist)").Required();
  CommandLineParser& encrypt = app.Subcommand("encrypt", "Write a store from a property-list file");
  encrypt.Add("IN", in, "A property-list file").Required();
  encrypt.Add("OUT", out, "The store to write").Required();
  CommandLineParser& convert = app.Subcommand("convert", "Read any XML property list and write it in the game's form");
  convert.Add("IN", in, "A property-list file").Required();
  convert.Add("OUT", out, "The file to write").Required();
  CommandLineParser& get = app.Subcommand("get", "Print one value by key or path");
  get.Add("FILE", file, "A store or a plain property list").Required();
  get.Add("KEY", key, "A key or a path such as Ads/Pacing").Required();

  std::string error;
  switch (app.Parse(argc, argv, error)) {
    case CommandLineParser::Result::Printed:  // --help, --version
      return 0;
    case CommandLineParser::Result::Refused:
      std::fprintf(stderr, "%s\nRun with --help for more information.\n", error.c_str());
      return 2;
    case CommandLineParser::Result::Go:
      break;
  }

  try {
    if (decrypt.Chosen()) {
      GameEnginePropertyList doc;
      GameEngineStorage::StoreReading reading = ReadStoreOrFail(file, StorageKeyOrFail(o), doc);
      WarnWhenDamaged(file, reading, doc);
      Print(reading.text);
      Finish(0);
    } else if (encrypt.Chosen()) {
      GameEnginePropertyList doc = LoadPlainOrFail(in);
      WriteOrFail(doc, out, StorageKeyOrFail(o));
      Finish(0);
    } else if (convert.Chosen()) {
      GameEnginePropertyList doc = LoadPlainOrFail(in);
      WriteOrFail(doc, out, std::nullopt);
      Finish(0);
    } else if (get.Chosen()) {
      // A plain property list, or else a store.
      std::vector<std::uint8_t> bytes = ReadOrFail(file);
      GameEnginePropertyList doc;
      bool plain = false;
      std::string plainProblem;
      if (LooksLikeXml(bytes)) {
        FirstProblem problem;
        plain = doc.LoadFromString(std::string(bytes.begin(), bytes.end()));
        plainProblem = Because(problem);
      }
      if (!plain) {
        try {
          GameEngineStorage::StoreReading reading = ReadStoreOrFail(file, StorageKeyOrFail(o), doc);
          if (reading.condition == GameEngineStorage::StoreCondition::Unreadable)
            throw Failure{file +
                          ": does not decrypt to a property list with the storage key (another key, or damaged)"};
          WarnWhenDamaged(file, reading, doc);
        } catch (const Failure&) {
          if (LooksLikeXml(bytes)) throw Failure{file + ": not a readable XML property list" + plainProblem};
          throw;
        }
      }
      auto value = doc.GetValue(key);
      if (!value) throw Failure{file + ": no value at '" + key + "'"};
      Print(ValueText(*value));
      Finish(0);
    }
  } catch (const Failure& f) {
    std::fprintf(stderr, "critters-store: %s\n", f.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "critters-store: %s\n", e.what());
    return 1;
  }
  Finish(0);
}
