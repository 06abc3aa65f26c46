#include "key_scripts.h"

namespace tavelin::bench {
namespace {

Action key(std::string_view bytes, KeyKind kind) {
  return Action{Action::Kind::key, bytes, static_cast<int>(kind)};
}

}  // namespace

std::optional<Action> ScriptedActions::next() {
  if (played_ == actions_.size()) return std::nullopt;
  return actions_[played_++];
}

std::optional<Action> BrowsingMix::next() {
  if (left_ == 0) return std::nullopt;
  --left_;
  return in_browser_ ? in_browser() : in_menu();
}

Action BrowsingMix::in_menu() {
  const int draw = percent();
  if (draw < 40) return key(keys::kDown, KeyKind::menu_move);
  if (draw < 60) return key(keys::kUp, KeyKind::menu_move);
  if (draw < 85) {
    // Always a key that changes the column: Right from column 1, Left from
    // column 3, either from column 2.
    const bool right = column_ == 1 || (column_ == 2 && draw < 73);
    column_ += right ? 1 : -1;
    return key(right ? keys::kRight : keys::kLeft, KeyKind::column_change);
  }
  in_browser_ = true;
  return key(keys::kEnter, KeyKind::open_brand);
}

Action BrowsingMix::in_browser() {
  const int draw = percent();
  if (draw < 55) return key(keys::kDown, KeyKind::browser_move);
  if (draw < 85) return key(keys::kUp, KeyKind::browser_move);
  in_browser_ = false;
  column_ = 1;
  return key(keys::kEscape, KeyKind::leave_browser);
}

std::optional<Action> BackAndForth::next() {
  if (left_ == 0) return std::nullopt;
  --left_;
  const bool opening = left_ % 2 == 1;
  return opening ? key(keys::kEnter, KeyKind::open_brand)
                 : key(keys::kEscape, KeyKind::leave_browser);
}

}  // namespace tavelin::bench
