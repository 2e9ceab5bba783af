/*
 * Turns queued key presses into taps and swipes of a virtual finger and says aloud what came of
 * them. beforeFrame drives it all: it advances the finger, judges a move whose finger has just
 * lifted, refreshes the ring, then applies waiting keys until one puts the finger to work. Keys
 * are routed by the type of the running screen, menu or puzzle. A puzzle move is not made here:
 * its starting state is kept in m_pending, and settle compares it with the screen afterwards to
 * tell success from refusal.
 */
#include "game/keys/keyboard.h"

#include <array>
#include <memory>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/sprite.h"
#include "game/keys/focus_ring.h"
#include "game/keys/speech.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"

namespace rs::game::keys {
namespace {

namespace rules = rs::game::rules;
using Key = Press::Key;

/// Where the ring first stands on a board: its middle.
constexpr int kFirstSlot = rules::slotIndex(3, 3);

// The screen is the first child of the running scene. While the director blocks input the answer
// is null, so callers treat a scene change like having no screen at all.
rs::Node* runningScreen() {
    rs::Director& d = rs::Director::get();
    rs::Scene* scene = d.runningScene();
    if (scene == nullptr || d.inputBlocked() || scene->childCount() == 0) return nullptr;
    return scene->children().front();
}

void say(const std::string& line) {
    rs::Director::get().announcer().announce(line);
}

bool isArrow(Key k) {
    return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down;
}

// The ring of a puzzle screen, made on the first key and shown.
FocusRing& showRing(Play_Screen& screen) {
    // The slot is set only when the ring is made. A ring hidden by a pointer therefore comes back
    // where it stood, with its position worked out again from that slot.
    FocusRing* ring = FocusRing::of(screen);
    if (ring == nullptr) {
        const Size size{100 * screen.Scale_X, 100 * screen.Scale_Y};
        ring = screen.addChild(std::make_unique<FocusRing>(size), FocusRing::kZ);
        ring->setSlot(kFirstSlot);
    }
    ring->setPosition(screen.slotPoint(ring->slot()));
    ring->setVisible(true);
    return *ring;
}

void moveRing(const Play_Screen& screen, FocusRing& ring, int slot) {
    ring.setSlot(slot);
    ring.setPosition(screen.slotPoint(slot));
}

// The menu's buttons in the order Tab visits them.
std::array<rs::Sprite*, 3> menuButtons(const HelloWorld& menu) {
    return {menu.Play_Btn, menu.Rank_Btn, menu.Sound_Btn};
}

// The sound state is read from the picture the button shows now, so the line agrees with what is
// on the screen.
std::string buttonLine(const HelloWorld& menu, int focus) {
    if (focus == 0) return "Play.";
    if (focus == 1) return "How to play.";
    const bool on = menu.Sound_Btn != nullptr && menu.Sound_Btn->picture() == "sound_on.png";
    return on ? "Sound: on." : "Sound: off.";
}

const char* sideName(int direction) {
    return direction < 0 ? "left" : "right";
}

}  // namespace

Keyboard::Keyboard(std::function<void()> hint) : m_hint(std::move(hint)) {}

void Keyboard::press(const Press& p) {
    m_queue.push_back(p);
}

// Only visibility changes; the slot or menu button in focus is remembered for the next key.
void Keyboard::pointerUsed() {
    rs::Node* screen = runningScreen();
    if (screen == nullptr) return;
    if (FocusRing* ring = FocusRing::of(*screen)) ring->setVisible(false);
}

void Keyboard::beforeFrame() {
    const bool busy = m_finger.beforeFrame();
    // A finished move is judged before any further key is applied, because the next swipe would
    // overwrite m_pending and move the state it is compared with.
    if (m_finger.justLifted()) settle();
    watch();
    if (busy) return;
    // Keys wait for the finger, in order; keys pressed while a scene changes are lost, as
    // touches are then.
    while (!m_queue.empty() && !m_finger.busy()) {
        // Keys that only move the ring or speak leave the finger at rest, so several can be
        // handled in one frame. A key that starts a tap or swipe ends the loop, and the rest stay
        // queued.
        const Press p = m_queue.front();
        m_queue.pop_front();
        if (rs::Director::get().inputBlocked()) continue;
        apply(p);
    }
}

void Keyboard::tapNode(const rs::Node& node) {
    if (node.parent() == nullptr) return;
    // A node's position is given in its parent's space, so the parent does the conversion to
    // pixels; a node without a parent has been turned away above.
    const Vec2 at = pixelOf(*node.parent(), node.position());
    const Size surface = rs::Director::get().windowSize();
    // A finger cannot reach a button that is not on the screen yet.
    if (at.x < 0 || at.y < 0 || at.x > surface.width || at.y > surface.height) return;
    m_finger.tap(at);
}

void Keyboard::apply(const Press& p) {
    // Back and the hint are handled before the screen is looked up, so they do not depend on which
    // screen is running.
    if (p.key == Key::Escape || p.key == Key::Backspace) {
        rs::Director::get().keyReleased(rs::kKeyBack);
        return;
    }
    if (p.key == Key::Char && p.ch == 'H') {
        if (m_hint) m_hint();
        return;
    }
    rs::Node* screen = runningScreen();
    // With no running screen both casts give null and the key is dropped.
    if (auto* menu = dynamic_cast<HelloWorld*>(screen)) {
        onMenu(*menu, p);
    } else if (auto* puzzle = dynamic_cast<Play_Screen*>(screen)) {
        onPuzzle(*puzzle, p);
    }
}

void Keyboard::onMenu(HelloWorld& menu, const Press& p) {
    const bool activate = p.key == Key::Enter || p.key == Key::Space;
    if (!menu.Menu_Active) {
        // The introduction: its back button is the only thing to press.
        if ((activate || p.key == Key::F1 || p.ch == '?') && menu.Back_Armed &&
            menu.Intro_Back_Btn != nullptr) {
            tapNode(*menu.Intro_Back_Btn);
        }
        return;
    }
    const std::array<rs::Sprite*, 3> buttons = menuButtons(menu);
    FocusRing* ring = FocusRing::of(menu);
    const bool shown = ring != nullptr && ring->isVisible();
    if (p.key == Key::Tab || isArrow(p.key)) {
        if (ring == nullptr) {
            // Made square and fitted to each button it stands around.
            ring = menu.addChild(std::make_unique<FocusRing>(Size{100, 100}), 20);
            // A new ring starts on the first button without stepping, and a hidden one reappears
            // on the button it had. Only a visible ring moves on.
            m_menuFocus = 0;
        } else if (shown) {
            const bool back = p.shift || p.key == Key::Left || p.key == Key::Up;
            // Adding 2 modulo 3 steps back by one without going negative: from 0 it gives 2, from
            // 2 it gives 1.
            m_menuFocus = (m_menuFocus + (back ? 2 : 1)) % 3;
        }
        ring->setVisible(true);
        // This frame's regular watch() has already run, so the ring is placed on its new button
        // here rather than a frame late.
        watch();
        say(buttonLine(menu, m_menuFocus));
        return;
    }
    rs::Sprite* target = nullptr;
    // Without a visible ring there is no button in focus, so Enter and Space mean Play.
    if (activate) target = shown ? buttons[static_cast<std::size_t>(m_menuFocus)] : menu.Play_Btn;
    if (p.key == Key::Char && p.ch == 'S') target = menu.Sound_Btn;
    if (p.key == Key::F1 || (p.key == Key::Char && p.ch == '?')) target = menu.Rank_Btn;
    if (target != nullptr) tapNode(*target);
}

void Keyboard::onPuzzle(Play_Screen& screen, const Press& p) {
    const bool activate = p.key == Key::Enter || p.key == Key::Space;
    // Once the result panel is up, only its own two buttons can be pressed; other keys end here
    // and never reach the board.
    if (screen.Result_Bg != nullptr) {
        if (activate && screen.Result_Play_Item != nullptr) tapNode(*screen.Result_Play_Item);
        if (p.key == Key::Home && screen.Result_Home_Item != nullptr) {
            tapNode(*screen.Result_Home_Item);
        }
        return;
    }
    if (screen.Game_State != 1) return;
    // Before the start only Enter or Space counts. The ring is shown along with the tap, so the
    // spoken line can already name the slot it stands on.
    if (screen.Game_Started == 0) {
        if (!activate) return;
        m_finger.tap(pixelOf(screen, firstTapPoint(screen)));
        say("Game started. " + slotLine(screen, showRing(screen).slot()));
        return;
    }
    if (p.key == Key::Home) {
        tapNode(*screen.Home_Btn);
        return;
    }
    if (p.key == Key::Char && p.ch == 'R') {
        tapNode(*screen.Replay_Btn);
        return;
    }
    if (p.key == Key::Char && p.ch == 'T') {
        say(timeLine(screen));
        return;
    }
    const bool ringKey = isArrow(p.key) || activate || (p.key == Key::Char && p.ch == 'L');
    if (!ringKey) return;
    FocusRing* ring = FocusRing::of(screen);
    if (ring == nullptr || !ring->isVisible()) {
        // The first key shows where the ring is; the next ones act from there.
        say(slotLine(screen, showRing(screen).slot()));
        return;
    }
    // From here the ring is visible and the key acts on its slot: L reads the row, Enter or Space
    // reads the slot, a plain arrow moves the ring, and Shift with an arrow moves a ball or a
    // column.
    const int slot = ring->slot();
    const int row = rules::rowOf(slot);
    const int position = rules::positionOf(slot);
    if (p.key == Key::Char) {
        say(rowLine(screen, slot));
        return;
    }
    if (activate) {
        say(slotLine(screen, slot));
        return;
    }
    const int dx = p.key == Key::Left ? -1 : p.key == Key::Right ? 1 : 0;
    // Row 1 is the top row; +y is up the screen.
    const int dy = p.key == Key::Up ? 1 : p.key == Key::Down ? -1 : 0;
    if (!p.shift) {
        // Rows count downwards while dy points up, hence the minus: Up from row 3 gives 3 - 1 = 2.
        // At an edge the clamp keeps the ring in place, as Up from row 1 gives 0 and then 1 again,
        // and the same slot is read out once more.
        const int nextRow = std::clamp(row - dy, 1, rules::kRows);
        const int nextPosition = std::clamp(position + dx, 0, rules::kPositions - 1);
        moveRing(screen, *ring, rules::slotIndex(nextRow, nextPosition));
        say(slotLine(screen, ring->slot()));
        return;
    }
    // Taken before the swipe, since afterwards the ball may have left the slot and the counters
    // may have changed. settle() needs these old values to see what the swipe did.
    Pending pending;
    pending.screen = &screen;
    pending.from = slot;
    pending.ball = ballAt(screen, slot);
    pending.moves = screen.Move_Count;
    if (dx != 0) {
        pending.kind = Pending::Kind::Slide;
        pending.direction = dx;
    } else {
        // A vertical move exists only for the parking columns. For a slot elsewhere the refusal is
        // said at once, and neither the finger nor m_pending is touched.
        const rules::ParkColumn column = rules::columnForCode(rules::codeForSlot(slot));
        if (column == rules::ParkColumn::None) {
            say("Only a parking column shifts up or down: " + placeName(slot) +
                " is on the board.");
            return;
        }
        pending.kind = Pending::Kind::Shift;
        pending.direction = dy;
        // The two columns keep separate shift states, so the one on the ring's side is remembered.
        pending.shiftState =
            column == rules::ParkColumn::Left ? screen.Park_Left_Shift : screen.Park_Right_Shift;
    }
    m_pending = pending;
    m_finger.swipeSlot(screen, slot, dx, dy);
}

// Says how the finger's last move ended. The pending record is cleared first, so a move is judged
// once, and a lift after a plain tap finds Kind::None and stays silent.
void Keyboard::settle() {
    const Pending pending = std::exchange(m_pending, Pending{});
    if (pending.kind == Pending::Kind::None) return;
    auto* screen = dynamic_cast<Play_Screen*>(runningScreen());
    // The kept pointer is only compared, never followed, so it does no harm if that screen has
    // been replaced; the move then goes unreported.
    if (screen == nullptr || screen != pending.screen) return;
    const int slot = pending.from;
    if (pending.kind == Pending::Kind::Slide) {
        const int to = slot + pending.direction;
        // A higher move count is the sign that the slide was accepted. The ring goes along to the
        // neighbouring slot, so the same keys can push that ball further.
        if (screen->Move_Count > pending.moves) {
            if (FocusRing* ring = FocusRing::of(*screen)) moveRing(*screen, *ring, to);
            say(capitalised(colourName(pending.ball)) + " slid " + sideName(pending.direction) +
                " to " + placeName(to) + ". " + movesLine(*screen));
            return;
        }
        // The reasons are tried in order: no slide from this slot that way, nothing to slide, no
        // room at the target. If none holds, the move was possible by the board, so a ball in
        // motion is given as the cause.
        const std::optional<rules::Slide> slide =
            rules::slideFor(rules::codeForSlot(slot), pending.direction);
        std::string why;
        if (!slide) {
            why = "the row ends there";
        } else if (screen->Slot_Empty[slide->from]) {
            why = placeName(slot) + " is empty";
        } else if (!screen->Slot_Empty[slide->to]) {
            why = placeName(slide->to) + " is full";
        } else {
            why = "a ball is still moving";
        }
        say(std::string("No move ") + sideName(pending.direction) + ": " + why + ".");
        return;
    }
    const rules::ParkColumn column = rules::columnForCode(rules::codeForSlot(slot));
    const bool left = column == rules::ParkColumn::Left;
    const int state = left ? screen->Park_Left_Shift : screen->Park_Right_Shift;
    const std::string name = left ? "left parking column" : "right parking column";
    const char* way = pending.direction > 0 ? "up" : "down";
    // A shift is recognised by its column's state having changed, not by the move count.
    if (state != pending.shiftState) {
        say("The " + name + " shifted " + way + ". " + movesLine(*screen));
        return;
    }
    const rules::Shift shift = pending.direction > 0 ? rules::Shift::Up : rules::Shift::Down;
    // Asks the rules about the state before the swipe. No plan means the column was already at its
    // end; a plan that was not carried out means it was still moving.
    const bool atEnd = !rules::shiftPlan(pending.shiftState, shift).has_value();
    say("No shift: the " + name +
        (atEnd ? std::string(" goes no further ") + way : std::string(" is still moving")) + ".");
}

void Keyboard::watch() {
    rs::Node* screen = runningScreen();
    if (screen == nullptr) return;
    FocusRing* ring = FocusRing::of(*screen);
    if (ring == nullptr) return;
    if (auto* menu = dynamic_cast<HelloWorld*>(screen)) {
        // The ring goes with its button, which flies in and squeezes when pressed.
        const rs::Sprite* button = menuButtons(*menu)[static_cast<std::size_t>(m_menuFocus)];
        if (button != nullptr) {
            // Measured anew each time, as the button's box changes while it is animated. The ring
            // stands 8% larger: a box of 200 by 100 gives 216 by 108.
            const Size box = button->boundingBox().size;
            ring->setPosition(button->position());
            ring->fit(Size{box.width * 1.08f, box.height * 1.08f});
        }
        if (!menu->Menu_Active) ring->setVisible(false);
        return;
    }
    auto* puzzle = dynamic_cast<Play_Screen*>(screen);
    if (puzzle == nullptr || puzzle->Result_Bg == nullptr) return;
    ring->setVisible(false);
    // The flag lives on the ring, so the result is said once in that ring's life although this
    // runs every frame. A screen whose ring was never made returned earlier and gets no line.
    if (!ring->solveSaid) {
        ring->solveSaid = true;
        say(solveLine(*puzzle));
    }
}

void Keyboard::followHint(Play_Screen& screen, const int slot, const std::string& what) {
    FocusRing* ring = FocusRing::of(screen);
    // A hidden or missing ring means the keyboard is not in use, so the hint is neither followed
    // nor spoken; a slot outside the board is ignored as well.
    if (ring == nullptr || !ring->isVisible() || slot < 0 || slot >= rules::kSlots) return;
    moveRing(screen, *ring, slot);
    say("Hint: " + what + " " + slotLine(screen, slot));
}

}  // namespace rs::game::keys
