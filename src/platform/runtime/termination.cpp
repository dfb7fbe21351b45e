#include "platform/runtime/termination.h"

#include <algorithm>
#include <vector>

namespace zentory::runtime {

namespace {

std::vector<TerminationHandler>& handlers() {
  static std::vector<TerminationHandler> registered;
  return registered;
}

}  // namespace

void on_termination(TerminationHandler handler) {
  auto& list = handlers();
  if (handler != nullptr && std::find(list.begin(), list.end(), handler) == list.end()) {
    list.push_back(handler);
  }
}

void forget_termination_handlers() {
  handlers().clear();
}

void run_termination_handlers() noexcept {
  // Indexing, not iterators: a handler may register another.
  auto& list = handlers();
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      list[i]();
    } catch (...) {  // the program is ending: every file still gets its chance to close
    }
  }
}

}  // namespace zentory::runtime
