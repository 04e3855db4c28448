#include "store/records.h"

namespace domain {

NodeList::~NodeList() {
  // Every grandchild is moved onto a work list before the node that holds it dies, so that the
  // destructors running below this frame only ever meet empty child lists.
  Base pending;
  for (auto& entry : *this) {
    if (entry.has_value()) {
      for (auto& child : entry->children) {
        pending.push_back(std::move(child));
      }
      entry->children.clear();
    }
  }
  while (!pending.empty()) {
    std::optional<Node> last = std::move(pending.back());
    pending.pop_back();
    if (last.has_value()) {
      for (auto& child : last->children) {
        pending.push_back(std::move(child));
      }
      last->children.clear();
    }
  }
}

}  // namespace domain
