/*
 * Wraps CLI11 so that only this file needs its headers. Flag, Add and Take register an entry on
 * the wrapped CLI::App and return an Option, through which checks and requirements are chained
 * before parsing. Subcommand makes a child parser around an app that the parent's app owns. Parse
 * has to come after this set-up; it writes into the bound variables, so these must still exist
 * then, and it turns CLI11's exceptions into a Result.
 */
#include "platform/core/CommandLineParser.h"

#include <CLI/CLI.hpp>

#include <utility>

CommandLineParser::Option& CommandLineParser::Option::Checked(Check check, const std::string& range) {
  // CLI11 takes an empty string from a validator as a pass and other text as the reason for
  // refusal, which is what a Check returns. The check is moved into the lambda because it runs
  // later, during Parse.
  option_->check(CLI::Validator([check = std::move(check)](std::string& text) { return check(text); }, range));
  return *this;
}

CommandLineParser::Option& CommandLineParser::Option::ExistingFile() {
  option_->check(CLI::ExistingFile);
  return *this;
}

CommandLineParser::Option& CommandLineParser::Option::ExistingFolder() {
  option_->check(CLI::ExistingDirectory);
  return *this;
}

CommandLineParser::Option& CommandLineParser::Option::Required() {
  option_->required();
  return *this;
}

CommandLineParser::CommandLineParser(const std::string& description)
    : owned_(std::make_unique<CLI::App>(description)), app_(owned_.get()) {}

// Leaves owned_ empty: the parent's CLI::App owns the subcommand's app, and this parser only
// points at it.
CommandLineParser::CommandLineParser(CLI::App* sub) : app_(sub) {}

// Defaulted here because destroying owned_ needs the complete CLI::App, which the header only
// declares.
CommandLineParser::~CommandLineParser() = default;

void CommandLineParser::SetVersion(const std::string& text, const std::string& help) {
  app_->set_version_flag("--version", text, help);
}

CommandLineParser::Option CommandLineParser::Flag(const std::string& name, bool& value, const std::string& help) {
  return Option(app_->add_flag(name, value, help));
}

CommandLineParser::Option CommandLineParser::Add(const std::string& name, std::string& value, const std::string& help) {
  return Option(app_->add_option(name, value, help));
}

CommandLineParser::Option CommandLineParser::Add(const std::string& name, std::vector<std::string>& values,
                                                 const std::string& help) {
  // A positional list keeps CLI11's default and goes on taking the words that are left; only a
  // dashed name is limited below.
  CLI::Option* option = app_->add_option(name, values, help);
  // An option takes one value each time it is given ("--content-dir A --content-dir B LEVEL"),
  // so the words after it stay the positional arguments.
  if (name.starts_with('-')) option->allow_extra_args(false);
  return Option(option);
}

CommandLineParser::Option CommandLineParser::Add(const std::string& name, int& value, const std::string& help) {
  return Option(app_->add_option(name, value, help));
}

CommandLineParser::Option CommandLineParser::Add(const std::string& name, double& value, const std::string& help) {
  return Option(app_->add_option(name, value, help));
}

CommandLineParser::Option CommandLineParser::Add(const std::string& name, std::size_t& value, const std::string& help) {
  return Option(app_->add_option(name, value, help));
}

// The lambda copies the name and moves `take` in, since both are used during Parse, long after
// this call has returned.
template <typename T>
CommandLineParser::Option CommandLineParser::Take(const std::string& name, std::function<std::string(const T&)> take,
                                                  const std::string& help) {
  // The parser runs the function once the value's checks have passed; what it refuses is
  // reported as a check's failure would be, with the option's name in front.
  return Option(app_->add_option_function<T>(
      name,
      [name, take = std::move(take)](const T& value) {
        if (std::string error = take(value); !error.empty()) throw CLI::ValidationError(name, error);
      },
      help));
}

// The body of Take is visible only here, so each T that callers may use is instantiated by hand.
// Another T would compile at the call and then fail to link.
template CommandLineParser::Option CommandLineParser::Take<int>(const std::string&,
                                                                std::function<std::string(const int&)>,
                                                                const std::string&);
template CommandLineParser::Option CommandLineParser::Take<double>(const std::string&,
                                                                   std::function<std::string(const double&)>,
                                                                   const std::string&);
template CommandLineParser::Option CommandLineParser::Take<std::size_t>(const std::string&,
                                                                        std::function<std::string(const std::size_t&)>,
                                                                        const std::string&);
template CommandLineParser::Option CommandLineParser::Take<std::string>(const std::string&,
                                                                        std::function<std::string(const std::string&)>,
                                                                        const std::string&);

CommandLineParser& CommandLineParser::Subcommand(const std::string& name, const std::string& description) {
  // Plain new, because make_unique cannot reach the private constructor. Holding pointers keeps
  // the returned reference valid when a later Subcommand call makes the vector grow.
  subcommands_.push_back(
      std::unique_ptr<CommandLineParser>(new CommandLineParser(app_->add_subcommand(name, description))));
  return *subcommands_.back();
}

void CommandLineParser::RequireSubcommand() { app_->require_subcommand(1); }

bool CommandLineParser::Chosen() const { return app_->parsed(); }

CommandLineParser::Result CommandLineParser::Parse(int argc, const char* const* argv, std::string& error) {
  error.clear();
  // CLI::Success derives from CLI::ParseError, so its handler must stay first; otherwise --help
  // would come back as Refused.
  try {
    app_->parse(argc, argv);
  } catch (const CLI::Success& e) {
    app_->exit(e);  // --help, --version
    return Result::Printed;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return Result::Refused;
  }
  return Result::Go;
}
