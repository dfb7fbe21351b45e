// A key script that knows how many keys it holds, so a test can act on the files at
// the moment a given key is about to be read ("the disk fills up before Ctrl-Enter").
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"

namespace zentory::hardening {

class KeyScript {
 public:
  KeyScript& key(int code) {
    backend.key(code);
    ++count_;
    return *this;
  }
  KeyScript& keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
    return *this;
  }
  KeyScript& type(std::string_view text) {
    for (char c : text) key(static_cast<unsigned char>(c));
    return *this;
  }
  // Time passing with no key (hundredths), e.g. for the opening screen, which takes
  // the last of the keys typed before its next pass.
  KeyScript& pause(int hundredths) {
    backend.pause(hundredths);
    return *this;
  }
  // `action` runs just before the next key added is read.
  KeyScript& then(std::function<void()> action) {
    actions_[count_] = std::move(action);
    return *this;
  }
  // From the main menu through the closing pages and the last menu's Exit, quitting
  // in the prompt that follows.
  KeyScript& leave_through_the_closing_pages() {
    using namespace terminal;
    return keys({kEnter, kEnter, kEnter, kEnter, 'E', kEnter, kEsc});
  }

  // Called whenever the keys run out, before the program's next read: it may add keys
  // chosen by what the program shows then; when it adds none, the script ends.
  KeyScript& when_out_of_keys(std::function<void(KeyScript&)> step) {
    out_of_keys_ = std::move(step);
    return *this;
  }

  // For MeteredBackend::on_key.
  void run_action_for(long index) {
    if (backend.script_empty() && out_of_keys_) out_of_keys_(*this);
    const auto it = actions_.find(index);
    if (it != actions_.end()) it->second();
  }

  terminal::ScriptedBackend backend;

 private:
  long count_ = 0;
  std::map<long, std::function<void()>> actions_;
  std::function<void(KeyScript&)> out_of_keys_;
};

}  // namespace zentory::hardening
