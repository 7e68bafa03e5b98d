#include "platform/Scripts.h"

#include <map>

#include "platform/Exception.h"

namespace fw {

namespace {
std::map<int, ScriptBody>& registry() {
  static std::map<int, ScriptBody> scripts;
  return scripts;
}

std::string run(int number, const std::vector<ScriptValue>& parameters) {
  auto it = registry().find(number);
  if (it == registry().end() || !it->second) throw NilObjectException("no script " + std::to_string(number));
  // A copy: the script may register another in its place while it runs.
  ScriptBody body = it->second;
  return body(parameters);
}
}  // namespace

ScriptBody RegisterScript(int number, ScriptBody body) {
  ScriptBody old = std::move(registry()[number]);
  registry()[number] = std::move(body);
  return old;
}

std::string RunScript(int number) { return run(number, {}); }

std::string ScriptRun::Complete() { return run(number_, parameters_); }

}  // namespace fw
