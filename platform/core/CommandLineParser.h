#pragma once
// The command line of the game and of its tools: options, flags, positional arguments and
// subcommands, each with its help text and its checks. --help is always there; --version once
// a version text is set. A value that fails its check ends the parse with one line naming
// the option ("--frames: expected a number of frames from 0 to 2147483647, got 'abc'").
//
//   CommandLineParser parser("critters: the game");
//   parser.Add("--scene", scene, "Scene to start with").Check(NotEmpty);
//   std::string error;
//   if (parser.Parse(argc, argv, error) == CommandLineParser::Result::Refused) ...

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

class CommandLineParser {
 public:
  /// Looks at one value as it was written; returns what is wrong with it ("expected ...,
  /// got 'x'"), or nothing when it is fine.
  using Check = std::function<std::string(const std::string& text)>;

  /// One option, argument or flag, to give checks to.
  class Option {
   public:
    /// Adds a check; `range` is what the help text shows beside the option ("0 to 10").
    Option& Checked(Check check, const std::string& range = {});
    /// The value names a file, or a folder, that exists.
    Option& ExistingFile();
    Option& ExistingFolder();
    /// The command line must hold it.
    Option& Required();

   private:
    friend class CommandLineParser;
    explicit Option(CLI::Option* option) : option_(option) {}
    CLI::Option* option_;
  };

  enum class Result {
    Go,       ///< read: the program goes on
    Printed,  ///< the help or the version was printed: the program ends with status 0
    Refused,  ///< a wrong command line: the reason is in the error
  };

  explicit CommandLineParser(const std::string& description);
  ~CommandLineParser();
  CommandLineParser(const CommandLineParser&) = delete;
  CommandLineParser& operator=(const CommandLineParser&) = delete;

  /// --version prints `text` and ends the program.
  void SetVersion(const std::string& text, const std::string& help);

  /// A flag: true once it is given.
  Option Flag(const std::string& name, bool& value, const std::string& help);
  /// An option ("--name") or a positional argument (a name without dashes) read into
  /// `value`; a list takes every occurrence.
  Option Add(const std::string& name, std::string& value, const std::string& help);
  Option Add(const std::string& name, std::vector<std::string>& values, const std::string& help);
  Option Add(const std::string& name, int& value, const std::string& help);
  Option Add(const std::string& name, double& value, const std::string& help);
  Option Add(const std::string& name, std::size_t& value, const std::string& help);
  /// An option whose value, read as a T once its checks have passed, goes to `take`, which
  /// returns what is wrong with it, or nothing. T: int, double, std::size_t or std::string.
  template <typename T>
  Option Take(const std::string& name, std::function<std::string(const T&)> take, const std::string& help);

  /// A subcommand with options of its own ("critters-store get FILE KEY"); it lives as
  /// long as this parser.
  CommandLineParser& Subcommand(const std::string& name, const std::string& description);
  /// Exactly one subcommand must be given.
  void RequireSubcommand();
  /// Whether this subcommand was the one given (after Parse).
  bool Chosen() const;

  /// Reads the arguments. --help and --version are printed here; a refusal leaves the
  /// reason in `error` as one line, and prints nothing.
  Result Parse(int argc, const char* const* argv, std::string& error);

 private:
  explicit CommandLineParser(CLI::App* sub);

  std::unique_ptr<CLI::App> owned_;
  CLI::App* app_;
  std::vector<std::unique_ptr<CommandLineParser>> subcommands_;
};
