#include "key_answers.h"

#include <fstream>
#include <stdexcept>

#include "key_scripts.h"
#include "session.h"
#include "tty/terminfo.h"

namespace tavelin::bench {
namespace {

class AnswerObserver final : public ActionObserver {
 public:
  void finished(const ActionResult& result) override {
    if (result.action.kind == Action::Kind::start) {
      answers.first_screen = result.written;
    } else {
      answers.keys.emplace_back(result.written);
    }
  }
  bool wants_written() const override { return true; }

  KeyAnswers answers;
};

}  // namespace

KeyAnswers key_answers(const std::vector<std::string_view>& keys, bool pc_colours) {
  const TerminalEntry entry =
      look_up_terminal("xterm-256color", ColourWish{.terminal_palette = !pc_colours});
  if (!entry.caps) throw std::runtime_error("no xterm-256color entry: " + entry.refusal);
  std::vector<Action> actions;
  actions.reserve(keys.size());
  for (const std::string_view key : keys) actions.push_back({Action::Kind::key, key, 0});
  ScriptedActions source(std::move(actions));
  AnswerObserver observer;
  run_session(source, observer, *entry.caps);
  if (observer.answers.keys.size() != keys.size()) {
    throw std::runtime_error("the in-process session answered " +
                             std::to_string(observer.answers.keys.size()) + " of " +
                             std::to_string(keys.size()) + " keys");
  }
  return observer.answers;
}

void write_key_answers(const KeyAnswers& answers, const std::vector<std::string_view>& keys,
                       const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << 0 << ' ' << answers.first_screen.size() << '\n' << answers.first_screen;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out << keys[i].size() << ' ' << answers.keys[i].size() << '\n' << answers.keys[i];
  }
  if (!out.flush()) throw std::runtime_error("cannot write the floor's answers " + file.string());
}

}  // namespace tavelin::bench
