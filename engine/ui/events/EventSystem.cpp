/*
 * Keeps the live event systems, picks the one in charge, and runs its frame. Tick updates the
 * input modules on the object, settles which one is current and lets it process, which is where
 * events get sent. Modules use RaycastAll to get sorted hits and SetSelectedGameObject to move the
 * selection. Calls into casters and modules mostly go through Guarded, and lists of them are held
 * as weak handles because those calls may destroy components.
 */
#include "engine/ui/events/EventSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/events/BaseInputModule.h"
#include "engine/ui/events/BaseRaycaster.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace engine {

REGISTER_COMPONENT(EventSystem)

namespace {
// The list hangs off the current Services, so each Services instance has its own event systems, in
// construction order.
std::vector<EventSystem*>& Registry() {
  struct EventSystems {
    std::vector<EventSystem*> all;
  };
  return Services::Current().Get<EventSystems>().all;
}
Ref<EventSystem>& Chosen() {
  struct Chosen {
    Ref<EventSystem> current;
  };
  return Services::Current().Get<Chosen>().current;
}
}  // namespace

EventSystem::EventSystem() { Registry().push_back(this); }
EventSystem::~EventSystem() { std::erase(Registry(), this); }

EventSystem* EventSystem::current() {
  // The chosen system counts only while active. Its handle is kept, so it takes over again once it
  // is re-enabled.
  if (EventSystem* chosen = Chosen().Get(); chosen && chosen->isActiveAndEnabled()) return chosen;
  for (EventSystem* es : Registry()) {
    if (es->isActiveAndEnabled()) return es;
  }
  return nullptr;
}

void EventSystem::SetCurrent(EventSystem* eventSystem) { Chosen() = Ref<EventSystem>(eventSystem); }

BaseInputModule* EventSystem::currentInputModule() const { return module_.Get(); }

bool EventSystem::isFocused() const { return Input::applicationFocused(); }

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer) {
  // Stops a select or deselect handler from changing the selection halfway through a change.
  if (selecting_) {
    Log::Error("Attempting to select " + (selected ? selected->name() : std::string("nothing")) +
               " while already selecting an object.");
    return;
  }
  // Selecting the current object again sends no events.
  if (selected == selected_.Get()) return;
  selecting_ = true;
  BaseEventData plain(this);
  // Handlers get the caller's record when there is one, so they can see the pointer event behind
  // the change.
  BaseEventData& data = pointer ? *pointer : plain;
  // The order matters: the old object is told before selected_ changes, and the new one after.
  ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::deselectHandler);
  selected_ = Ref<GameObject>(selected);
  ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::selectHandler);
  selecting_ = false;
}

namespace {
int SortPriority(const RaycastResult& r) {
  BaseRaycaster* m = r.module.Get();
  // A hit whose caster is gone ranks with the lowest priority.
  return m ? m->sortOrderPriority() : INT_MIN;
}
int RenderPriority(const RaycastResult& r) {
  BaseRaycaster* m = r.module.Get();
  return m ? m->renderOrderPriority() : INT_MIN;
}

using SortKey = std::tuple<long long, long long, int, int, int, float, float>;

// A strict lexicographic order (front first), so sorting is well defined
// whatever mix of casters answered.
SortKey KeyOf(const RaycastResult& r) {
  // Tuples sort ascending, so fields where higher means nearer the front are negated: order 5
  // becomes -5 and precedes order 2 as -2. Distance and index stay as they are, nearest and
  // earliest first. Priorities are widened because negating INT_MIN overflows an int; as a long
  // long it becomes 2147483648 and sorts last.
  return {-static_cast<long long>(SortPriority(r)), -static_cast<long long>(RenderPriority(r)), -r.sortingLayer,
          -r.sortingOrder, -r.depth, r.distance, r.index};
}
}  // namespace

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) { return KeyOf(a) < KeyOf(b); }

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  // A copy of the list, since a caster's Raycast may create or destroy casters.
  std::vector<Ref<BaseRaycaster>> casters;
  for (BaseRaycaster* caster : BaseRaycaster::All()) casters.emplace_back(caster);
  for (auto& ref : casters) {
    BaseRaycaster* caster = ref.Get();
    if (!caster || !caster->IsActive()) continue;
    Guarded(caster, "Raycast", [&] { caster->Raycast(eventData, results); });
  }
  // Casters' priorities are asked once per hit, not once per comparison.
  std::vector<std::pair<SortKey, std::size_t>> keyed;
  keyed.reserve(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) keyed.emplace_back(KeyOf(results[i]), i);
  // Only keys and positions are sorted; the hits are then moved once each into place. Hits with
  // equal keys keep the order they were found in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RaycastResult> sorted;
  sorted.reserve(results.size());
  for (auto& [key, i] : keyed) sorted.push_back(std::move(results[i]));
  results = std::move(sorted);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  BaseInputModule* module = module_.Get();
  return module && module->IsPointerOverGameObject(pointerId);
}

std::vector<BaseInputModule*> EventSystem::Modules() const {
  std::vector<BaseInputModule*> out;
  for (auto* m : gameObject().GetComponents<BaseInputModule>()) {
    if (m->isActiveAndEnabled()) out.push_back(m);
  }
  return out;
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
  // The old module is deactivated before module_ changes and the new one activated after, so each
  // sees itself as current during its own call. A null module only deactivates.
  BaseInputModule* old = module_.Get();
  if (old == module) return;
  if (old) Guarded(old, "DeactivateModule", [&] { old->DeactivateModule(); });
  module_ = Ref<BaseInputModule>(module);
  if (module) Guarded(module, "ActivateModule", [&] { module->ActivateModule(); });
}

void EventSystem::Tick() {
  if (current() != this) return;
  // Once per frame, however many callers ask.
  if (lastTickFrame_ == Time::frameCount()) return;
  // Recorded before any module runs, so a Tick called from inside a handler returns at once.
  lastTickFrame_ = Time::frameCount();

  std::vector<Ref<BaseInputModule>> modules;
  for (auto* m : Modules()) modules.emplace_back(m);
  for (auto& ref : modules) {
    if (BaseInputModule* m = ref.Get()) Guarded(m, "UpdateModule", [&] { m->UpdateModule(); });
  }
  BaseInputModule* currentModule = module_.Get();
  bool currentStillActive = false;
  for (auto& ref : modules) currentStillActive = currentStillActive || (currentModule && ref.Get() == currentModule);
  // A current module that was disabled, or is no longer among this object's active modules, is let
  // go before choosing.
  if (currentModule && (!currentStillActive || !currentModule->isActiveAndEnabled())) ChangeEventModule(nullptr);

  // The first supported module that wants to run wins, even over the current one. If none wants
  // to, the current module stays.
  BaseInputModule* chosen = nullptr;
  for (auto& ref : modules) {
    BaseInputModule* m = ref.Get();
    if (!m) continue;
    // Stays false if the module throws, so a failing module is passed over.
    bool wants = false;
    Guarded(m, "ShouldActivateModule", [&] { wants = m->IsModuleSupported() && m->ShouldActivateModule(); });
    if (wants) {
      chosen = m;
      break;
    }
  }
  // With no current module and no volunteer, the first supported one is used, so input still has a
  // receiver.
  if (!chosen && !module_) {
    for (auto& ref : modules) {
      BaseInputModule* m = ref.Get();
      bool supported = false;
      if (m) Guarded(m, "IsModuleSupported", [&] { supported = m->IsModuleSupported(); });
      if (supported) {
        chosen = m;
        break;
      }
    }
  }
  if (chosen) ChangeEventModule(chosen);
  // The module that took over processes in the same frame, so the press that
  // woke it is not lost.
  if (BaseInputModule* m = module_.Get()) Guarded(m, "Process", [&] { m->Process(); });
}

void EventSystem::TickCurrent() {
  if (EventSystem* es = current()) es->Tick();
}

}  // namespace engine
