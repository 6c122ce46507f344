#pragma once
// The headless runner's scenario scripts: one command a line, run in order against the
// real scenes. The language is documented in docs/scenarios.md. A failed `expect`
// (or a command that cannot run) stops the script with "file:line: message".
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sp {
class Engine;
class Object;
}  // namespace sp

namespace sp::sim {

// What a script runs against: the engine of the current run, which a restart replaces.
class Host {
 public:
  virtual ~Host() = default;
  virtual Engine& engine() = 0;
  // One frame of `step` real seconds (a window also draws it).
  virtual void frame(double step);
  // Start the game again as a new process would, keeping the store.
  virtual void restart() = 0;
  // Game-specific state for the dump (ads stand-ins and the like).
  virtual void describe(nlohmann::json& /*state*/) {}
};

using Args = std::vector<std::string>;
// A command returns an empty string on success, else what went wrong.
using Command = std::function<std::string(const Args& args)>;

// Splits a line into words; "double quotes" keep spaces, \" and \\ escape.
std::vector<std::string> splitWords(std::string_view line, std::string* error);

// An object by path ("Canvas/Panel/Button") or by a name unique among the loaded objects.
Object* resolveObject(Engine& engine, std::string_view ref, std::string* error);

// a OP b for OP one of == != < <= > >= (false for any other OP).
bool compareNumbers(double a, const std::string& op, double b);

// The whole state as JSON: scene, time, objects with their widgets, keys, log, sounds...
nlohmann::json dumpState(Engine& engine, Host* host = nullptr);
std::string describeTree(Engine& engine);

class ScenarioRunner {
 public:
  ScenarioRunner(Host& host, std::ostream& out);

  void setStep(double seconds) { step_ = seconds; }
  double step() const { return step_; }
  void addCommand(const std::string& name, Command command);
  // `expect WHAT ...` checks that the game adds: WHAT is the first argument.
  void addExpectation(const std::string& what, Command check);

  // 0 when every line passed; 1 at the first failure (printed with file:line).
  int runFile(const std::string& path);
  int runText(std::string_view text, const std::string& name);
  std::string runLine(std::string_view line);

 private:
  std::string expect(const Args& args);
  std::string run(const Args& args);

  Host& host_;
  std::ostream& out_;
  double step_ = 1.0 / 60.0;
  std::map<std::string, Command> commands_;
  std::map<std::string, Command> expectations_;
};

}  // namespace sp::sim
