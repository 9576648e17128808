#include "engine/core/Services.h"

#include <map>
#include <typeindex>

namespace engine {

Services::~Services() {
  // A service's end may reach for another one, even one already ended (it is
  // made again and ended in turn), so the list is drained rather than walked.
  while (!owned_.empty()) {
    Owned last = owned_.back();
    owned_.pop_back();
    objects_[last.slot] = nullptr;
    last.destroy(last.object);
  }
}

std::size_t Services::SlotOf(const std::type_info& type) {
  static std::map<std::type_index, std::size_t> slots;
  auto [it, added] = slots.try_emplace(std::type_index(type), slots.size());
  return it->second;
}

Services& Services::Idle() {
  // Never ended: code that runs during the process's exit may still log.
  static Services* idle = new Services();
  return *idle;
}

void Services::Adopt(std::size_t slot, void* object, void (*destroy)(void*)) {
  if (objects_.size() <= slot) objects_.resize(slot + 1, nullptr);
  objects_[slot] = object;
  owned_.push_back({slot, object, destroy});
}

}  // namespace engine
