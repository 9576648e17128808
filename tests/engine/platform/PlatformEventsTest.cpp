/*
 * Checks how engine events reach their listeners and how SDL's events are turned into them. The
 * first tests send hand-made events through the static Subscribe and Dispatch pair and compare the
 * order in which listeners wrote into a shared vector. The rest pass filled-in SDL_Event values
 * straight to an SdlEventTranslator, without a window or an event queue, and read an output event
 * that is reused from call to call. Translate returns false for input it does not pass on, so its
 * result is asserted before the output is read.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PlatformEvents.h"
#include "engine/platform/SdlEventTranslator.h"

namespace engine {
namespace {

class PlatformEventsTest : public ::testing::Test {
 protected:
  static PlatformEvent Event(PlatformEvent::Type type) {
    PlatformEvent e;
    e.type = type;
    return e;
  }
};

// The first dispatch reaches both listeners in the order they subscribed. The second reaches only
// "first", as the inner scope has ended the other subscription. The third still reaches it through
// the moved handle, and the fourth finds nobody after Reset, which makes four entries.
TEST_F(PlatformEventsTest, AListenerHearsUntilItsSubscriptionEnds) {
  std::vector<std::string> heard;
  Subscription first = PlatformEvents::Subscribe([&](const PlatformEvent&) { heard.push_back("first"); });
  {
    Subscription second = PlatformEvents::Subscribe([&](const PlatformEvent&) { heard.push_back("second"); });
    PlatformEvents::Dispatch(Event(PlatformEvent::Type::Quit));
  }
  PlatformEvents::Dispatch(Event(PlatformEvent::Type::Quit));
  Subscription moved = std::move(first);
  PlatformEvents::Dispatch(Event(PlatformEvent::Type::Quit));
  moved.Reset();
  PlatformEvents::Dispatch(Event(PlatformEvent::Type::Quit));
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "first"}));
}

TEST_F(PlatformEventsTest, ListenersMayEndOrAddSubscriptionsWhileHearing) {
  std::vector<std::string> heard;
  std::optional<Subscription> self, later, added;
  self = PlatformEvents::Subscribe([&](const PlatformEvent&) {
    heard.push_back("self");
    self.reset();  // ends its own subscription, destroying the listener's copy in the list
    // This line and the next still use the captures after the listener has ended itself, so
    // Dispatch has to keep the running callable alive until it returns. "later" subscribed after
    // "self", so its turn in this event has not come yet when it is ended here.
    later.reset();
    added = PlatformEvents::Subscribe([&](const PlatformEvent&) { heard.push_back("added"); });
  });
  later = PlatformEvents::Subscribe([&](const PlatformEvent&) { heard.push_back("later"); });
  PlatformEvents::Dispatch(Event(PlatformEvent::Type::LowMemory));
  PlatformEvents::Dispatch(Event(PlatformEvent::Type::LowMemory));
  EXPECT_EQ(heard, (std::vector<std::string>{"self", "added"}))
      << "an ended listener is not called again, even later in the same event; a new one hears from the next";
}

SDL_Event Sdl(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST(SdlEventTranslatorTest, PointersKeysAndWindowEvents) {
  using Type = PlatformEvent::Type;
  SdlEventTranslator translator;
  PlatformEvent out;

  SDL_Event click = Sdl(SDL_MOUSEBUTTONDOWN);
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 100;
  click.button.y = 10;
  click.button.windowID = 7;
  ASSERT_TRUE(translator.Translate(click, out));
  EXPECT_EQ(out.type, Type::PointerDown);
  EXPECT_EQ(out.pointer, PlatformEvent::Pointer::Mouse);
  // SDL counts left, middle and right as 1, 2 and 3, while the engine's right button is 1, so the
  // number must be converted and not copied.
  EXPECT_EQ(out.button, 1);
  EXPECT_FLOAT_EQ(out.position.x, 100);
  EXPECT_FLOAT_EQ(out.position.y, 10);
  EXPECT_EQ(out.windowId, 7u);
  click.button.button = SDL_BUTTON_X1;
  EXPECT_FALSE(translator.Translate(click, out)) << "buttons beyond the middle one mean nothing here";

  SDL_Event key = Sdl(SDL_KEYUP);
  key.key.keysym.sym = SDLK_F3;
  key.key.repeat = 1;
  ASSERT_TRUE(translator.Translate(key, out));
  EXPECT_EQ(out.type, Type::KeyUp);
  EXPECT_EQ(out.key, KeyCode::F3);
  EXPECT_TRUE(out.repeat);
  // A key without an engine KeyCode is refused as a whole and does not arrive as an unknown key.
  key.key.keysym.sym = SDLK_CAPSLOCK;
  EXPECT_FALSE(translator.Translate(key, out));

  SDL_Event text = Sdl(SDL_TEXTINPUT);
  // Bytes outside ASCII show that the text is passed on unchanged, byte for byte.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xc3\xa9");
  ASSERT_TRUE(translator.Translate(text, out));
  EXPECT_EQ(out.text, "\xc3\xa9");

  SDL_Event resized = Sdl(SDL_WINDOWEVENT);
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 640;
  resized.window.data2 = 480;
  ASSERT_TRUE(translator.Translate(resized, out));
  EXPECT_EQ(out.type, Type::Resized);
  EXPECT_EQ(out.width, 640);
  EXPECT_EQ(out.height, 480);

  const struct {
    SDL_Event event;
    Type type;
  } plain[] = {{Sdl(SDL_QUIT), Type::Quit},
               {Sdl(SDL_APP_DIDENTERBACKGROUND), Type::EnterBackground},
               {Sdl(SDL_APP_DIDENTERFOREGROUND), Type::EnterForeground},
               {Sdl(SDL_APP_LOWMEMORY), Type::LowMemory}};
  for (auto& c : plain) {
    ASSERT_TRUE(translator.Translate(c.event, out)) << c.event.type;
    EXPECT_EQ(out.type, c.type) << c.event.type;
  }
  // Closing the window has to give the same Quit as SDL_QUIT above, so listeners need to handle
  // only one type.
  for (Uint8 windowEvent : {SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}) {
    SDL_Event e = Sdl(SDL_WINDOWEVENT);
    e.window.event = windowEvent;
    ASSERT_TRUE(translator.Translate(e, out));
    EXPECT_EQ(out.type, windowEvent == SDL_WINDOWEVENT_CLOSE         ? Type::Quit
                        : windowEvent == SDL_WINDOWEVENT_FOCUS_GAINED ? Type::FocusGained
                                                                      : Type::FocusLost);
  }
}

TEST(SdlEventTranslatorTest, FingersBecomeSmallIdsReusedOnceLifted) {
  SdlEventTranslator translator;
  PlatformEvent out;
  auto finger = [](Uint32 type, SDL_FingerID id) {
    SDL_Event e = Sdl(type);
    e.tfinger.touchId = 5;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, and they are expected unchanged,
    // unlike the mouse's pixels above. Readers of position must look at the pointer kind first.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    return e;
  };
  ASSERT_TRUE(translator.Translate(finger(SDL_FINGERDOWN, 987654321), out));
  EXPECT_EQ(out.pointer, PlatformEvent::Pointer::Touch);
  EXPECT_EQ(out.pointerId, 0);
  EXPECT_FLOAT_EQ(out.position.x, 0.25f);
  EXPECT_FLOAT_EQ(out.position.y, 0.75f);
  ASSERT_TRUE(translator.Translate(finger(SDL_FINGERDOWN, 42), out));
  EXPECT_EQ(out.pointerId, 1);
  // The up event must still carry the finger's id, so the id may be freed only after it has been
  // written out. Finger 42 keeps id 1 meanwhile, and the next new finger takes the free 0, not 2.
  ASSERT_TRUE(translator.Translate(finger(SDL_FINGERUP, 987654321), out));
  EXPECT_EQ(out.type, PlatformEvent::Type::PointerUp);
  EXPECT_EQ(out.pointerId, 0);
  ASSERT_TRUE(translator.Translate(finger(SDL_FINGERDOWN, 7), out));
  EXPECT_EQ(out.pointerId, 0) << "a lifted finger's id is free again";
  EXPECT_FALSE(translator.Translate(finger(SDL_FINGERMOTION, 99), out)) << "a finger never seen going down";
}

// SDL can send a touch a second time as mouse events, and a mouse press a second time as finger
// events, each marked by a reserved device id. Passing these on would turn one press into two
// pointers.
TEST(SdlEventTranslatorTest, SdlsCopiesOfOneDeviceAsTheOtherAreDropped) {
  SdlEventTranslator translator;
  PlatformEvent out;
  SDL_Event motion = Sdl(SDL_MOUSEMOTION);
  ASSERT_TRUE(translator.Translate(motion, out));
  EXPECT_EQ(out.type, PlatformEvent::Type::PointerMove);
  motion.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(translator.Translate(motion, out)) << "SDL's mouse copies of touches are not a second pointer";
  SDL_Event finger = Sdl(SDL_FINGERDOWN);
  finger.tfinger.touchId = SDL_MOUSE_TOUCHID;
  EXPECT_FALSE(translator.Translate(finger, out));
}

}  // namespace
}  // namespace engine
