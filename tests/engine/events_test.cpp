/*
 * Sends touches and keys through the harness and compares what the listeners wrote into a shared
 * log, including the order. Nodes at different depths are given listeners that claim, decline or
 * swallow; the answer to the began phase decides who hears the moved, ended and cancelled phases.
 * Further tests change listeners during dispatch, pause them and remove their nodes. The menu
 * tests reuse the same fixture and put a listening node beneath the menu, so a touch the menu lets
 * through shows up in the log.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/sprite.h"
#include "tests/engine/probe.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::Harness;
using testing::ProbeNode;

/// Listener nodes that write what they hear into one shared log.
class EventsTest : public ::testing::Test {
protected:
    // claim is what onBegan returns. swallow keeps the touch from nodes further down, but takes
    // effect only if the listener also claims.
    struct Behaviour {
        bool claim = true;
        bool swallow = false;
    };
    Node* listenerNode(Node* parent, const std::string& name, Behaviour how, int z = 0) {
        auto* node = parent->addChild(std::make_unique<ProbeNode>(), z);
        TouchListener l;
        l.swallow = how.swallow;
        // The name and behaviour are captured by value because the callbacks live on in the
        // dispatcher after this call returns.
        l.onBegan = [this, name, how](const Touch& t) {
            heard.push_back(name + ":began" + std::to_string(t.id));
            return how.claim;
        };
        l.onMoved = [this, name](const Touch& t) {
            heard.push_back(name + ":moved" + std::to_string(t.id));
        };
        l.onEnded = [this, name](const Touch& t) {
            heard.push_back(name + ":ended" + std::to_string(t.id));
        };
        l.onCancelled = [this, name](const Touch& t) {
            heard.push_back(name + ":cancelled" + std::to_string(t.id));
        };
        // A name used again overwrites the earlier id, so ids holds the latest listener of that
        // name.
        ids[name] = h.director().events().addTouchListener(node, std::move(l));
        return node;
    }
    // Hands over the log and empties it, so the next check sees only what was heard since.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    Harness h;
    Layer* layer = testing::runLayerScene();
    std::vector<std::string> heard;
    std::map<std::string, EventDispatcher::ListenerId> ids;
};

using Lines = std::vector<std::string>;

TEST_F(EventsTest, TopMostDrawnNodeHearsFirst) {
    // Nobody claims, so the touch visits all five. They are drawn in the order under, low, child,
    // later, high, and are asked in the reverse order.
    Node* low = listenerNode(layer, "low", {false, false}, 0);
    listenerNode(layer, "high", {false, false}, 5);
    listenerNode(low, "under", {false, false}, -1);   // drawn below its parent
    listenerNode(low, "child", {false, false}, 0);    // drawn above its parent
    listenerNode(layer, "later", {false, false}, 0);  // same z as low, arrived later
    h.down(10, 10);
    EXPECT_EQ(take(),
              (Lines{"high:began0", "later:began0", "child:began0", "low:began0", "under:began0"}));
}

TEST_F(EventsTest, ClaimedTouchGoesOnlyToTheClaimingListeners) {
    listenerNode(layer, "a", {true, false});
    listenerNode(layer, "b", {false, false});
    listenerNode(layer, "c", {true, false});
    h.down(1, 1, 3);
    h.move(2, 2, 3);
    h.up(2, 2, 3);
    // All three share z 0, so the last one added is asked first. b declined at began and therefore
    // hears neither the move nor the end.
    EXPECT_EQ(take(), (Lines{"c:began3", "b:began3", "a:began3", "c:moved3", "a:moved3", "c:ended3",
                             "a:ended3"}));
    // Claims end with the touch.
    h.move(3, 3, 3);
    EXPECT_TRUE(take().empty());
}

TEST_F(EventsTest, SwallowingListenerThatClaimsStopsTheTouchForEveryPhase) {
    struct Case {
        const char* name;
        bool topClaims;
        Lines expected;
    };
    const Case cases[] = {
        {"claims", true, {"top:began0", "top:moved0", "top:cancelled0"}},
        {"declines", false, {"top:began0", "bottom:began0", "bottom:moved0", "bottom:cancelled0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* box = layer->addChild(std::make_unique<Node>());
        listenerNode(box, "bottom", {true, false}, 0);
        listenerNode(box, "top", {c.topClaims, true}, 1);
        h.down(5, 5);
        h.move(6, 6);
        h.cancel(6, 6);
        EXPECT_EQ(take(), c.expected);
        // The next case starts without a frame in between, so this relies on listeners falling
        // silent as soon as their node leaves the tree.
        box->removeFromParent();
    }
}

TEST_F(EventsTest, TwoFingersAreTrackedSeparately) {
    listenerNode(layer, "a", {true, false});
    Touch seen;
    TouchListener spy;
    spy.onBegan = [](const Touch&) { return true; };
    spy.onMoved = [&](const Touch& t) { seen = t; };
    h.director().events().addTouchListener(layer, std::move(spy));
    h.down(100, 200, 0);
    // The second finger goes down before the first one moves. If start and previous points were
    // shared between touches, the checks for finger 0 would find (300, 400).
    h.down(300, 400, 1);
    h.move(110, 210, 0);
    EXPECT_EQ(seen.id, 0);
    EXPECT_EQ(seen.startView, (Vec2{100, 200}));
    // On the first move the previous point is still the one where the finger went down.
    EXPECT_EQ(seen.previousView, (Vec2{100, 200}));
    EXPECT_EQ(seen.locationInView(), (Vec2{110, 210}));
    EXPECT_EQ(seen.location(), h.director().viewToScene({110, 210}));
    h.move(320, 420, 1);
    EXPECT_EQ(seen.id, 1);
    EXPECT_EQ(seen.startView, (Vec2{300, 400}));
    h.up(110, 210, 0);
    h.up(320, 420, 1);
    EXPECT_EQ(take(),
              (Lines{"a:began0", "a:began1", "a:moved0", "a:moved1", "a:ended0", "a:ended1"}));
}

TEST_F(EventsTest, ListenersMayBeRemovedAndAddedDuringDispatch) {
    listenerNode(layer, "victim", {true, false}, 0);
    auto* remover = layer->addChild(std::make_unique<ProbeNode>(), 1);
    // Captured by reference, because the id is not known until the listener has been added, after
    // the lambda is built.
    EventDispatcher::ListenerId self = 0;
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        heard.push_back("remover");
        auto& events = h.director().events();
        // The victim lies below and would be asked next for this same touch, but must not hear it
        // once removed.
        events.removeListener(ids["victim"]);
        // The lambda goes on using its captures after this line, so the dispatcher has to keep a
        // removed callback alive until it returns.
        events.removeListener(self);  // its own listener, while it runs
        // Added above the others during dispatch, the newcomer is not asked about the touch in
        // progress and hears its first one at the next press.
        listenerNode(layer, "newcomer", {true, false}, 2);
        return true;
    };
    self = h.director().events().addTouchListener(remover, std::move(l));
    h.down(1, 1);
    EXPECT_EQ(take(), (Lines{"remover"}));
    // The touch was claimed by a listener that is gone, so its release reaches nobody.
    h.up(1, 1);
    h.down(1, 1);
    EXPECT_EQ(take(), (Lines{"newcomer:began0"}));
    EXPECT_EQ(h.director().events().listenerCount(), 1u);
}

TEST_F(EventsTest, ListenersAreSilentWhilePausedOrNotRunningAndDieWithTheirNode) {
    Node* a = listenerNode(layer, "a", {true, false});
    h.director().events().pauseListeners(a);
    EXPECT_TRUE(h.director().events().listenersPaused(a));
    h.down(1, 1);
    h.up(1, 1);
    EXPECT_TRUE(take().empty());
    h.director().events().resumeListeners(a);
    h.down(1, 1);
    h.up(1, 1);
    EXPECT_EQ(take(), (Lines{"a:began0", "a:ended0"}));

    // Pausing a parent does not pause its children's listeners.
    Node* child = listenerNode(a, "child", {false, false});
    h.director().events().pauseListeners(a);
    h.down(1, 1);
    EXPECT_EQ(take(), (Lines{"child:began0"}));
    h.up(1, 1);

    child->removeFromParent();
    h.down(1, 1);
    h.up(1, 1);
    EXPECT_TRUE(take().empty());
    h.frames(1);
    // Removal silences the listener at once, and by the end of the next frame it is no longer
    // counted. The one left belongs to a, which counts even though it is paused.
    EXPECT_EQ(h.director().events().listenerCount(), 1u) << "the removed node's listener died";
}

TEST_F(EventsTest, KeyReleasesReachEveryKeyListenerTopMostFirst) {
    std::string order;
    auto* low = layer->addChild(std::make_unique<ProbeNode>(), 0);
    auto* high = layer->addChild(std::make_unique<ProbeNode>(), 1);
    h.director().events().addKeyListener(
        low, {[&](int code) { order += "low" + std::to_string(code); }});
    h.director().events().addKeyListener(
        high, {[&](int code) { order += "high" + std::to_string(code); }});
    // Key listeners return nothing and cannot claim, so both hear the same key, the higher node
    // first.
    h.key(kKeyBack);
    EXPECT_EQ(order, "high6low6");
}

// --- Menu ----------------------------------------------------------------------------------------

class MenuTest : public EventsTest {
protected:
    MenuTest() {
        h.images().setSize("item.png", {100.0f, 100.0f});
        h.images().setSize("item_on.png", {100.0f, 100.0f});
        // Lies under the menu and claims what reaches it, so the log tells whether the menu let a
        // touch through.
        listenerNode(layer, "below", {true, false}, 0);
        menu = layer->addChild(Menu::create(), 1);
        // item is assigned only after addItem returns, but the callback reads it through this on
        // activation, when it is already set.
        item = menu->addItem(MenuItem::create("item.png", "item_on.png", [this](MenuItem* sender) {
            EXPECT_EQ(sender, item);
            ++activations;
        }));
        item->setPosition(200.0f, 300.0f);  // covers 150..250 x 250..350
    }
    // The helpers take scene points and convert them, because the harness expects view pixels.
    void downAt(Vec2 p) {
        const Vec2 px = h.pixelOf(p);
        h.down(px.x, px.y);
    }
    void moveTo(Vec2 p) {
        const Vec2 px = h.pixelOf(p);
        h.move(px.x, px.y);
    }
    void upAt(Vec2 p) {
        const Vec2 px = h.pixelOf(p);
        h.up(px.x, px.y);
    }
    Menu* menu = nullptr;
    MenuItem* item = nullptr;
    int activations = 0;
};

TEST_F(MenuTest, ReleaseInsideActivatesOnceAndTheTouchIsSwallowed) {
    downAt({210, 310});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->picture(), "item_on.png");
    upAt({220, 320});
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->picture(), "item.png");
    EXPECT_TRUE(take().empty()) << "the layer below heard nothing";
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndOnlyReleaseOnAnItemActivates) {
    downAt({200, 300});
    // x = 400 is outside the item's 150..250, so the selection goes. The menu still holds the
    // touch, and a release here activates nothing.
    moveTo({400, 300});
    EXPECT_FALSE(item->isSelected());
    upAt({400, 300});
    EXPECT_EQ(activations, 0);

    downAt({200, 300});
    moveTo({400, 300});
    // Back inside the item, the same touch selects it again and the release counts.
    moveTo({240, 340});
    EXPECT_TRUE(item->isSelected());
    upAt({240, 340});
    EXPECT_EQ(activations, 1);

    downAt({200, 300});
    // A cancel clears the selection without activating, so the count stays at 1 from the touch
    // before.
    h.cancel(0, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activations, 1);
    // The menu claimed the three touches when they began, so the node below heard nothing, even
    // while the finger was off the item.
    EXPECT_TRUE(take().empty());
}

TEST_F(MenuTest, TouchOutsideItemsOrOnADisabledMenuPassesThrough) {
    downAt({400, 600});
    upAt({400, 600});
    EXPECT_EQ(take(), (Lines{"below:began0", "below:ended0"}));
    item->setEnabled(false);
    downAt({200, 300});
    upAt({200, 300});
    // Enabled again so that only the menu's own switch is off for the second touch.
    item->setEnabled(true);
    menu->setEnabled(false);
    downAt({200, 300});
    upAt({200, 300});
    EXPECT_EQ(activations, 0);
    // Two touches passed through, with a began and an ended line for each.
    EXPECT_EQ(take().size(), 4u);
}

TEST_F(MenuTest, ItemsAreHitInMenuSpace) {
    menu->setPosition(100.0f, 0.0f);  // the item now covers 250..350
    // In menu space this point is (100, 300), left of the item's edge at 150. The later point
    // (300, 300) becomes (200, 300), the item's centre.
    downAt({200, 300});
    upAt({200, 300});
    EXPECT_EQ(activations, 0);
    downAt({300, 300});
    upAt({300, 300});
    EXPECT_EQ(activations, 1);
}

}  // namespace
}  // namespace rs
