#include "screen_model.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <variant>

#include "catalogue/catalogue.h"
#include "control/platform.h"
#include "control/program.h"
#include "control/screens.h"
#include "fake_platform.h"
#include "screen/conio.h"
#include "screen/devices.h"
#include "terminal/keys.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

constexpr std::uint8_t kHighlight = attribute(12, 15);
// The first cell of each brand column's entries, and of the browser's list.
constexpr int kBrandColumnX[] = {0, 10, 36, 62};
constexpr int kBrandTopRow = 5;
constexpr int kModelColumnX = 5;

struct ScriptDone {};

// The screen the console shows, read from its one highlight.
ModelState shown_state(const Ekran& current);

// The screens' devices: keys from the steps, a clock that stands still, a
// silent speaker. When the keys of a step are used up, the step's state is
// taken at the screens' next wait, after they have acted on all of them.
class ModelDevices final : public Devices {
 public:
  ModelDevices(const std::vector<ModelStep>& steps, const Ekran& current)
      : steps_(steps.begin(), steps.end()), current_(current) {}

  bool key_waiting() override { return !codes_.empty(); }
  int peek_key() override {
    settle();
    return codes_.front();
  }
  int read_key() override {
    settle();
    const int code = codes_.front();
    codes_.pop_front();
    return code;
  }
  void wait_for_key(std::chrono::milliseconds) override { settle(); }
  void sound(unsigned) override {}
  void nosound() override {}
  bool audible() const override { return false; }
  void delay(unsigned) override {}
  TimeOfDay gettime() override { return TimeOfDay{5, 9, 0, 7}; }
  Date getdate() override { return Date{1998, 25, 12}; }
  std::chrono::milliseconds until_next_second() override { return std::chrono::seconds(1); }

  ModelRun run;

 private:
  // No key waits: the last step is over, so its state is taken, and the next
  // step's keys are decoded.
  void settle() {
    while (codes_.empty()) {
      if (started_) {
        run.after.push_back(shown_state(current_));
      }
      if (steps_.empty()) throw ScriptDone{};
      started_ = true;
      const ModelStep step = steps_.front();
      steps_.pop_front();
      const bool escape = step.kind == ModelStep::Kind::leave_browser &&
                          std::holds_alternative<ModelListesi>(current_);
      run.escaped.push_back(escape);
      decode(escape ? std::string(keys::kEscape) : step.bytes);
    }
  }

  // As the terminal layer reads: never more than the decoder can take, and a
  // lone Escape once its timeout has passed.
  void decode(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t part = std::min(bytes.size(), decoder_.room());
      decoder_.feed(bytes.substr(0, part), now_);
      bytes.remove_prefix(part);
      take_codes();
    }
    now_ += 2 * KeyDecoder::kEscapeTimeout;
    decoder_.tick(now_);
    take_codes();
  }
  void take_codes() {
    while (decoder_.has_key()) codes_.push_back(decoder_.next());
  }

  std::deque<ModelStep> steps_;
  std::deque<int> codes_;
  KeyDecoder decoder_;
  KeyDecoder::Time now_{};
  bool started_ = false;
  const Ekran& current_;  // the screen the control loop runs
};

ModelState shown_state(const Ekran& current) {
  const Console& c = console();
  std::vector<ModelState> found;
  if (const auto* browser = std::get_if<ModelListesi>(&current)) {
    for (int row = 1; row <= kRows; ++row) {
      if (c.at(kModelColumnX, row).attr == kHighlight) {
        found.push_back({true, {browser->a1, browser->a2}, row});
      }
    }
  } else {
    for (int column = 1; column <= kBrandColumns; ++column) {
      for (int row = 1; row <= kBrandRows; ++row) {
        if (c.at(kBrandColumnX[column], kBrandTopRow - 1 + row).attr == kHighlight) {
          found.push_back({false, {column, row}, 0});
        }
      }
    }
  }
  if (found.size() != 1) throw std::logic_error("the model's screen has no single highlight");
  return found.front();
}

}  // namespace

std::string describe(const ModelState& state) {
  const std::string place =
      std::to_string(state.place.column) + "/" + std::to_string(state.place.row);
  return state.in_browser ? "the browser of brand " + place + ", model " +
                                std::to_string(state.model) + " highlighted"
                          : "the brand menu, brand " + place + " highlighted";
}

ModelRun run_screen_model(const std::vector<ModelStep>& steps) {
  Ekran current = MarkaMenusu{};
  ModelDevices devices(steps, current);
  testing::FakePlatform platform;
  set_devices(&devices);
  set_platform(&platform);
  doldur();
  ilk_ekran();
  try {
    while (!std::holds_alternative<Kapanis>(current)) current = calistir(current);
  } catch (const ScriptDone&) {
  }
  set_devices(nullptr);
  set_platform(nullptr);
  if (devices.run.after.size() != steps.size()) {
    throw std::logic_error("the model's screens ended before the last step");
  }
  return devices.run;
}

}  // namespace tavelin::e2e
