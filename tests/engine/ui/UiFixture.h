/*
 * Drives the UI event system in tests and records what it delivers. Recorder components turn each
 * pointer callback into a string in a log owned by the test, so when several objects share one
 * log, the order of its strings is the order in which their handlers ran. A test builds a canvas,
 * images under it and an event system, attaches recorders, then queues input and steps frames.
 * Queued input has no effect on the log until a frame runs.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"
#include "engine/ui/events/StandaloneInputModule.h"
#include "support/EngineFixture.h"

namespace uitest {

using namespace engine;

/// Writes every UI event it receives as "<object>:<event>" to a shared log.
class EventRecorder : public Behaviour,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
 public:
  // Not owned and null until the test sets it. While null, events are dropped from the log; once
  // set, the vector must outlive the last event the recorder receives.
  std::vector<std::string>* log = nullptr;
  // Grows even when `log` is null, so click counts can be checked without a log.
  std::vector<int> clickCounts;
  void Note(const char* what) {
    if (log) log->push_back(name() + ":" + what);
  }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& e) override {
    Note("click");
    clickCounts.push_back(e.clickCount);
  }
};

class DragRecorder : public EventRecorder,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
 public:
  void OnInitializePotentialDrag(PointerEventData&) override { Note("initdrag"); }
  void OnBeginDrag(PointerEventData&) override { Note("begindrag"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("enddrag"); }
  void OnDrop(PointerEventData& e) override {
    Note("drop");
    // The log line names only the object dropped on, so the dragged one is kept from the event.
    dropSource = e.pointerDrag;
  }
  Ref<GameObject> dropSource;
};

/// A headless engine with input and UI installed, a 1080 x 1920 screen, and
/// helpers to build canvases and drive the pointer frame by frame.
class UiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // Both installs below take the engine from the base fixture, so its SetUp has to come first.
    testsupport::EngineTest::SetUp();
    InstallInput(engine(), {});
    InstallUi(engine());
  }

  GameObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject& go = scene().CreateGameObject(name);
    auto& canvas = go.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    go.AddComponent<CanvasScaler>();
    // Images are found by HitNames and by the pointer through this raycaster.
    go.AddComponent<GraphicRaycaster>();
    return go;
  }
  /// An image with a rectangle centred at `center` (canvas units from the
  /// parent's centre) of `size`.
  GameObject& MakeImage(GameObject& parent, const std::string& name, Vector2 center, Vector2 size) {
    GameObject& go = scene().CreateGameObject(name, &parent);
    auto& rt = go.AddComponent<RectTransform>();
    // Anchors and pivot keep their defaults; `center` is an offset from the parent's centre only
    // because of that.
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    go.AddComponent<Image>();
    return go;
  }
  GameObject& MakeEventSystem() {
    GameObject& go = scene().CreateGameObject("EventSystem");
    go.AddComponent<EventSystem>();
    go.AddComponent<StandaloneInputModule>();
    return go;
  }
  // Returns the names of the objects under a point, in the order RaycastAll leaves them. Without a
  // current event system the list is empty, and a result that has no object gives "?".
  std::vector<std::string> HitNames(Vector2 screenPoint) {
    EventSystem* es = EventSystem::current();
    std::unique_ptr<PointerEventData> data = std::make_unique<PointerEventData>(es);
    data->position = screenPoint;
    std::vector<RaycastResult> results;
    if (es) es->RaycastAll(*data, results);
    std::vector<std::string> names;
    for (auto& r : results) names.push_back(r.gameObject ? r.gameObject->name() : "?");
    return names;
  }
  // Screen centre of the default 1080 x 1920 screen, for objects placed relative to it.
  static Vector2 Centre(Vector2 offset = {0, 0}) { return Vector2{540, 960} + offset; }

  // The release is queued only after the held frames, so the default takes two frames: one that
  // sees the press and one that sees the release. With `framesHeld` at 0 both would land in the
  // same frame.
  void Tap(Vector2 at, int framesHeld = 1, int finger = 0) {
    Input::Queue(InputEvent::Press(at, finger));
    Frames(framesHeld);
    Input::Queue(InputEvent::Release(at, finger));
    Frames(1);
  }
  void MouseClick(Vector2 at) {
    // The press carries no position of its own, so the move has to be queued ahead of it; one
    // frame then handles both.
    Input::Queue(InputEvent::MouseMove(at));
    Input::Queue(InputEvent::MousePress(at));
    Frames(1);
    Input::Queue(InputEvent::MouseRelease());
    Frames(1);
  }
};

}  // namespace uitest
