// Events: handlers that end with their owner or their connection, and a call that stays
// safe while its handlers change the event.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using Calls = std::vector<std::string>;

// A component that owns handlers in the first test. hear() writes through calls without a check,
// so the test must set that pointer before the first invoke.
struct Listener : Component {
  Calls* calls = nullptr;
  void hear(int v) { calls->push_back("member " + std::to_string(v)); }
};

// Three handlers are tied to two owners: the component owns the member function and the last
// lambda, the object owns the middle one. Destroying the component must therefore remove two
// handlers and leave the object's own, and destroying the object then empties the event.
TEST(Events, OwnedHandlersRunInOrderAndAreDroppedOnceTheirOwnerIsGone) {
  Engine engine;
  Calls calls;
  Object& object = engine.activeScene().createObject("Owner");
  Listener& listener = object.add<Listener>();
  listener.calls = &calls;
  Event<int> event;
  event.addListener(listener, &Listener::hear);
  event.addListener(object, [&calls](int v) { calls.push_back("object " + std::to_string(v)); });
  // The owner comes back to the handler as its first argument, so this lambda needs no capture to
  // reach its component.
  event.addListener(listener, [](Listener& l, int v) { l.calls->push_back("lambda " + std::to_string(v)); });

  event.invoke(1);
  EXPECT_EQ(calls, (Calls{"member 1", "object 1", "lambda 1"}));
  calls.clear();
  listener.destroy();
  event.invoke(2);  // like a Ref, the owner reads as gone from the end of the frame
  EXPECT_EQ(calls.size(), 3u);
  calls.clear();
  // The end of this frame carries out the destroy, and from then on both handlers of the component
  // are skipped.
  engine.frame(0.1);
  event.invoke(3);
  EXPECT_EQ(calls, (Calls{"object 3"}));
  EXPECT_EQ(event.size(), 1u);
  calls.clear();
  object.destroy();
  engine.frame(0.1);
  event.invoke(4);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(event.size(), 0u);
}

// Handlers without an owner live as long as the Connection that addListener returns, so the test
// ends them in different ways: by disconnect, by leaving a scope and by assigning over the
// connection. Moving a connection must not end its handler.
TEST(Events, AConnectionHoldsItsHandlerUntilItIsDisconnectedOrGone) {
  Calls calls;
  auto event = std::make_unique<Event<>>();
  // The name is copied into each handler because the parameter is gone by the time the event calls
  // it; the log is shared by reference.
  auto handler = [&calls](std::string name) { return [&calls, name] { calls.push_back(name); }; };
  Connection kept = event->addListener(handler("kept"));
  Connection cut = event->addListener(handler("cut"));
  Connection replaced = event->addListener(handler("replaced"));
  { Connection scoped = event->addListener(handler("scoped")); }
  Connection moved = event->addListener(handler("moved"));
  Connection movedTo = std::move(moved);  // still connected, through its new holder
  cut.disconnect();
  // The new handler is added before the assignment lets the old one go, and it joins at the end of
  // the list. That is why "replacement" is heard after "moved" and not in the old place.
  replaced = event->addListener(handler("replacement"));  // the old handler goes
  event->invoke();
  EXPECT_EQ(calls, (Calls{"kept", "moved", "replacement"}));
  // Six handlers were added; "cut", the first "replaced" and "scoped" have ended, which leaves
  // three.
  EXPECT_EQ(event->size(), 3u);
  // Locals are destroyed in reverse order, so without this reset the connections would go first
  // and the case of a connection that outlives its event would not be run.
  event.reset();  // the connections outlive their event
}

// A call in which the handlers change the event, the owners or the event itself; the
// event is called twice and each call's handlers are listed.
struct Reentry {
  // Held by pointer so that a handler can destroy the event in the middle of its own call. It is
  // the first member and so is destroyed last, after the connections.
  std::unique_ptr<Event<>> event = std::make_unique<Event<>>();
  Calls calls;
  Connection a, b, c;
  // An owner that is neither a component nor an object: it ends the moment it is reset, without
  // waiting for the end of a frame.
  struct Plain : Trackable {};
  std::unique_ptr<Plain> owner = std::make_unique<Plain>();
  // The handler keeps a pointer to this Reentry, so the Reentry must stay where it is while the
  // handler is connected.
  std::function<void()> note(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
};

// wire is a plain function pointer, so the lambdas given to it cannot capture; all they work on
// reaches them through the Reentry argument.
struct ReentryCase {
  std::string name;
  void (*wire)(Reentry&);
  Calls expected;  // both calls, "|" between them
};

class EventCall : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(EventCall, StaysSafeWhileItsHandlersChangeIt) {
  Reentry r;
  GetParam().wire(r);
  for (int call = 0; call < 2; ++call) {
    if (call) r.calls.push_back("|");
    // A handler may have ended the event during the first call. The second call is then left out,
    // but its "|" is already in the log.
    if (r.event) r.event->invoke();
  }
  EXPECT_EQ(r.calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Handlers, EventCall,
                         ::testing::Values(ReentryCase{"DisconnectsALaterOne",
                                                       [](Reentry& r) {
                                                         // The handler disconnected here is later in the same
                                                         // call, so b must be skipped although it was
                                                         // connected when the call began.
                                                         r.a = r.event->addListener([&r] {
                                                           r.calls.push_back("a");
                                                           r.b.disconnect();
                                                         });
                                                         r.b = r.event->addListener(r.note("b"));
                                                       },
                                                       {"a", "|", "a"}},
                                           ReentryCase{"DisconnectsItself",
                                                       [](Reentry& r) {
                                                         // The handler ends its own connection while it is
                                                         // running. The call must still go on to b, and only
                                                         // b is left for the second call.
                                                         r.a = r.event->addListener([&r] {
                                                           r.calls.push_back("a");
                                                           r.a.disconnect();
                                                         });
                                                         r.b = r.event->addListener(r.note("b"));
                                                       },
                                                       {"a", "b", "|", "b"}},
                                           ReentryCase{"AddsOneThatRunsFromTheNextCall",
                                                       [](Reentry& r) {
                                                         r.a = r.event->addListener([&r] {
                                                           r.calls.push_back("a");
                                                           // The log holds one entry only in the first call; in
                                                           // the second it is "a", "|", "a", so c is added
                                                           // once. It is not heard in the call that added it.
                                                           if (r.calls.size() == 1)
                                                             r.c = r.event->addListener(r.note("c"));
                                                         });
                                                       },
                                                       {"a", "|", "a", "c"}},
                                           ReentryCase{"FreesTheOwnerOfALaterOne",
                                                       [](Reentry& r) {
                                                         // The owner is freed between the start of the call
                                                         // and the turn of its handler, which must then be
                                                         // skipped, since it would be handed a reference to a
                                                         // destroyed owner.
                                                         r.a = r.event->addListener([&r] {
                                                           r.calls.push_back("a");
                                                           r.owner.reset();
                                                         });
                                                         r.event->addListener(*r.owner, [&r](Reentry::Plain&) {
                                                           r.calls.push_back("owned");
                                                         });
                                                       },
                                                       {"a", "|", "a"}},
                                           ReentryCase{"EndsTheEvent",
                                                       [](Reentry& r) {
                                                         // Ending the event does not cut the running call
                                                         // short: b is still heard after it. The log lives in
                                                         // the Reentry, not in the event, so both handlers
                                                         // can still write to it.
                                                         r.a = r.event->addListener([&r] {
                                                           r.calls.push_back("a");
                                                           r.event.reset();
                                                         });
                                                         r.b = r.event->addListener(r.note("b"));
                                                       },
                                                       {"a", "b", "|"}}),
                         testing_support::caseName<ReentryCase>);

}  // namespace
}  // namespace sp
