/*
 * Hands out ids for live objects from a process-wide slot table, reusing freed slots last in,
 * first out, while the generation kept in each slot tells an old holder's ids from the new one's.
 */
#include "engine/core/Object.h"

namespace engine {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never handed out
  return slots;
}

std::vector<std::uint32_t>& ObjectRegistry::FreeList() {
  static std::vector<std::uint32_t> free;
  return free;
}

ObjectId ObjectRegistry::Register(Object* object) {
  auto& slots = Slots();
  auto& free = FreeList();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  Slot& slot = slots[id.index];
  slot.object = nullptr;
  // Unregistering {5, 1} leaves slot 5 at generation 2, so its next holder gets {5, 2}. A wrap to
  // 0 moves on to 1, as 0 marks a null handle.
  if (++slot.generation == 0) slot.generation = 1;
  FreeList().push_back(id.index);
}

std::size_t ObjectRegistry::LiveCount() {
  std::size_t count = 0;
  for (auto& slot : Slots()) count += slot.object != nullptr;
  return count;
}

}  // namespace engine
