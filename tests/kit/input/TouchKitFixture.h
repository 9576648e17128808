#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/UiFixture.h"
#include "kit/input/FullScreenInputHandler.h"
#include "kit/input/MultiPointerInputModule.h"
#include "kit/input/PointerState.h"

namespace touchkit {

using namespace engine;
using Vexlo::FullScreenInputHandler;
using Vexlo::PointerState;
using Vexlo::HyperCasual::MultiPointerInputModule;
using Events = std::vector<std::string>;

/// Writes every pointer event as "<object>:<event>" to a shared log, and with
/// the pointer id ("<object>:<event>#<id>") to a second one.
class PointerLog : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
 public:
  Events* log = nullptr;
  Events* byPointer = nullptr;
  std::vector<int> clickCounts;
  std::vector<PointerEventData::InputButton> clickButtons;

  void Note(const char* what, const PointerEventData& e) {
    if (log) log->push_back(name() + ":" + what);
    if (byPointer) byPointer->push_back(name() + ":" + what + "#" + std::to_string(e.pointerId));
  }
  void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override {
    Note("click", e);
    clickCounts.push_back(e.clickCount);
    clickButtons.push_back(e.button);
  }
};

class DragLog : public PointerLog,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IDropHandler {
 public:
  void OnInitializePotentialDrag(PointerEventData& e) override { Note("initdrag", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begindrag", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("enddrag", e); }
  void OnDrop(PointerEventData& e) override {
    Note("drop", e);
    dropped = e.pointerDrag;
  }
  Ref<GameObject> dropped;
};

class ScrollLog : public PointerLog, public IScrollHandler {
 public:
  void OnScroll(PointerEventData& e) override {
    Note("scroll", e);
    lastScroll = e.scrollDelta;
  }
  Vector2 lastScroll{0, 0};
};

/// The full-screen receiver as a touch game uses it: its down and up events
/// are the presses and releases of the pointer state.
class TouchReceiver : public PointerLog {
 public:
  PointerState* state = nullptr;
  void OnPointerDown(PointerEventData& e) override {
    PointerLog::OnPointerDown(e);
    if (state) state->OnDown(e.pointerId, e.position);
  }
  void OnPointerUp(PointerEventData& e) override {
    PointerLog::OnPointerUp(e);
    if (state) state->OnUp(e.pointerId);
  }
};

/// The owner's frame end: after the event system has run, forget unseen
/// pointers and take the positions of the seen ones.
class TouchOwner : public Behaviour {
 public:
  FullScreenInputHandler* handler = nullptr;
  PointerState* state = nullptr;
  void LateUpdate() override {
    handler->ManualLateUpdate();
    if (state) state->UpdatePositions(*handler);
  }
};

/// A headless engine with UI, an event system driven by the multi-pointer
/// module, one canvas, a camera, and the full-screen handler behind the
/// canvas with its receiver and owner.
class TouchKitTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Fingers only, unless a test uses the mouse (its events make it present).
    Input::SetMousePresent(false);
    GameObject& es = scene().CreateGameObject("EventSystem");
    eventSystem = &es.AddComponent<EventSystem>();
    module = &es.AddComponent<MultiPointerInputModule>();
    canvas = &MakeCanvas();

    GameObject& cam = scene().CreateGameObject("Main Camera");
    cam.transform().SetPosition({0, 1, -10});
    camera = &cam.AddComponent<Camera>();

    GameObject& recv = scene().CreateGameObject("Receiver");
    receiver = &recv.AddComponent<TouchReceiver>();
    receiver->log = &log;
    receiver->byPointer = &byPointer;
    receiver->state = &state;

    GameObject& input = scene().CreateGameObject("InputHandler");
    handler = &input.AddComponent<FullScreenInputHandler>();
    handler->attachedCamera = camera;
    handler->receiver = recv;
    handler->distanceFromCamera = 5.0f;
    auto& owner = input.AddComponent<TouchOwner>();
    owner.handler = handler;
    owner.state = &state;
  }

  template <class L = PointerLog>
  L& Listen(GameObject& go) {
    auto& l = go.AddComponent<L>();
    l.log = &log;
    l.byPointer = &byPointer;
    return l;
  }
  Events Take() {
    Events out = log;
    log.clear();
    byPointer.clear();
    return out;
  }
  Events TakeByPointer() {
    Events out = byPointer;
    log.clear();
    byPointer.clear();
    return out;
  }
  std::vector<int> TrackedIds() const {
    std::vector<int> ids;
    for (auto& p : handler->GetPointers()) ids.push_back(p.Id);
    return ids;
  }

  EventSystem* eventSystem = nullptr;
  MultiPointerInputModule* module = nullptr;
  GameObject* canvas = nullptr;
  Camera* camera = nullptr;
  TouchReceiver* receiver = nullptr;
  FullScreenInputHandler* handler = nullptr;
  PointerState state;
  Events log, byPointer;
};

}  // namespace touchkit
