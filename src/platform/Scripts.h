#pragma once
// The runner of the program's compiled scripts, known by number. A script is registered by the
// program at start-up; a run passes it its parameters in order, integers and texts as they were
// added, and answers the text the script returns.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace fw {

using ScriptValue = std::variant<int64_t, std::string>;
using ScriptBody = std::function<std::string(const std::vector<ScriptValue>& parameters)>;

// Registers `body` as script `number`, replacing the one registered before; returns that one (empty
// when there was none), so that a caller can put it back.
ScriptBody RegisterScript(int number, ScriptBody body);

// Runs script `number` without parameters. An unknown number is an error of the framework.
std::string RunScript(int number);

// A run with parameters: begin, add them in order, complete.
class ScriptRun {
public:
  explicit ScriptRun(int number) : number_(number) {}
  void AddIntegerParameter(int64_t value) { parameters_.emplace_back(value); }
  void AddStringParameter(const std::string& value) { parameters_.emplace_back(value); }
  std::string Complete();

private:
  int number_;
  std::vector<ScriptValue> parameters_;
};

}  // namespace fw
