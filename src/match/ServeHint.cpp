/*
 * Animates the serve hint and shows short timed messages, all placed relative to one anchor.
 * TutorialStart runs HintLoop, whose stages change the hand and ball offsets, and Layout turns
 * anchor plus offset into node positions. The message has its own timer, so it runs independently
 * of the hint. Nodes are reached through accessors that check their life each time, because the
 * interface tree may be destroyed while a routine is waiting.
 */
#include "match/ServeHint.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Constant.h"

ServeHint::ServeHint(Pictures pictures) : pictures_(pictures) {
    // The order must match the lives_ indices used by the accessors in the header: 0 is the
    // overlay, 5 the message.
    engine::ui::Node* nodes[6] = {pictures.helpObject, pictures.handracket, pictures.ball,
                                  pictures.racket,     pictures.arrow,      pictures.message};
    for (int i = 0; i < 6; ++i)
        if (nodes[i]) lives_[i] = nodes[i]->life();
    Layout();
}

ServeHint::~ServeHint() = default;

ServeHint::Pictures ServeHint::MakeOverlay(engine::ui::Node& parent) {
    using engine::ui::Node;
    auto picture = [](Node& under, const char* name, engine::Vec2 size, const char* sprite) {
        Node& n = under.CreateChild(name);
        n.anchorMin = n.anchorMax = {0, 0};
        n.sizeDelta = size;
        n.image = engine::ui::Image{};
        n.image->sprite = sprite;
        n.image->raycastTarget = false;
        return &n;
    };
    // canvas stays null in the result; until it is set, SetAnchorFromScreen takes window pixels as
    // units.
    Pictures p;
    Node& overlay = parent.CreateChild("helpObject");
    // Anchors at opposite corners with a zero sizeDelta stretch the overlay over its parent.
    overlay.anchorMin = {0, 0};
    overlay.anchorMax = {1, 1};
    overlay.sizeDelta = {0, 0};
    overlay.SetActive(false);
    p.helpObject = &overlay;
    p.arrow = picture(overlay, "arrow", {56, 96}, kArrowSprite);
    p.handracket = picture(overlay, "handracket", {96, 96}, kHandSprite);
    // The racket turns with the swing; the hand's picture holds it, so the
    // racket node only carries the turn.
    p.racket = &p.handracket->CreateChild("racket");
    p.racket->anchorMin = p.racket->anchorMax = {0.5f, 0.5f};
    p.ball = picture(overlay, "ball", {30, 30}, kBallSprite);
    p.ball->button = engine::ui::Button{};
    Node& message = parent.CreateChild("message");
    message.anchorMin = message.anchorMax = {0, 0};
    message.sizeDelta = {360, 44};
    message.text = engine::ui::Text{};
    message.text->fontSize = 28;
    message.text->alignment = engine::ui::TextAnchor::MiddleCenter;
    message.text->color = {1, 0.85f, 0.2f, 1};
    message.SetActive(false);
    p.message = &message;
    return p;
}

// The null test comes first, as a picture that was never given has no recorded life.
engine::ui::Node* ServeHint::Alive(engine::ui::Node* picture, const engine::Life& life) const {
    return picture && engine::Alive(life) ? picture : nullptr;
}

void ServeHint::SetAnchor(engine::Vec2 at) {
    // A NaN or infinite point is ignored and the last good anchor stays.
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    anchor_ = at;
    Layout();
}

void ServeHint::SetAnchorFromScreen(engine::Vec2 screen) {
    SetAnchor(pictures_.canvas ? pictures_.canvas->ScreenToCanvas(screen) : screen);
}

// Offsets are kept apart from the anchor, so the anchor can move in mid-animation without
// disturbing its progress.
void ServeHint::Layout() {
    Place(hand(), anchor_ + handOffset_);
    Place(ball(), anchor_ + ballOffset_);
    Place(arrow(), anchor_ + kArrowAt);
    Place(messageNode(), anchor_ + kMessageAt);
}

// ---- the routine ---------------------------------------------------------------

void ServeHint::TutorialStart() {
    // The old loop is stopped first; two loops would move the same offsets at once.
    tutorial_.Stop();
    WarnMissing();
    tutorial_ = engine::StartRoutine(*this, HintLoop());
}

void ServeHint::StopTutorials() {
    tutorial_.Stop();
    tutorial_ = {};
    stage_.clear();
    ShowOverlay(false);
}

void ServeHint::Endtutorial() {
    ShowOverlay(false);
}

// Has no exit of its own and runs until its handle is stopped. One pass takes about 2.7 s, waits
// included.
engine::Routine ServeHint::HintLoop() {
    for (;;) {
        co_await StartPositionVariale();
        co_await MoveBackword();
        co_await ShotBall();
    }
}

engine::Routine ServeHint::StartPositionVariale() {
    stage_ = "StartPositionVariale";
    // Shown on every pass, so an overlay hidden by Endtutorial comes back here while the loop
    // still runs.
    ShowOverlay(true);
    // The previous pass left the hand at kHandForward and the ball at kBallEnd.
    handOffset_ = kHandStart;
    ballOffset_ = kBallStart;
    Layout();
    PointArrow(kArrowBack);
    // Set rather than added to: the swing covers 190 units at 320 per second, about 0.6 s, and
    // turns the racket some 24 degrees, which would pile up over the passes.
    if (engine::ui::Node* r = racket()) r->rotation = kRacketStartAngle;
    SetBallClickable(false);
    co_await engine::WaitSeconds(0.3f);
}

engine::Routine ServeHint::MoveBackword() {
    stage_ = "MoveBackword";
    // From y 10 to -80 is 90 units, 0.6 s at 150 per second.
    co_await MoveOffset(&handOffset_, kHandBack, kBackSpeed, 0);
    SetBallClickable(true);
    co_await engine::WaitSeconds(0.3f);
}

engine::Routine ServeHint::ShotBall() {
    stage_ = "ShotBall";
    PointArrow(kArrowForward);
    co_await MoveOffset(&handOffset_, kHandForward, kSwingSpeed, kRacketTurn);
    // Awaited after the swing, so the ball leaves only once the hand has arrived; 200 units at 400
    // per second take 0.5 s.
    co_await MoveOffset(&ballOffset_, kBallEnd, kBallSpeed, 0);
    co_await engine::WaitSeconds(0.4f);
}

engine::Routine ServeHint::MoveOffset(engine::Vec2* offset, engine::Vec2 target, float speed,
                                      float turn) {
    // The exact comparison needs MoveTowards to land on the target itself, not just near it. An
    // offset already there takes no step.
    while (*offset != target) {
        const float dt = engine::Time::fixedDeltaTime();
        *offset = engine::MoveTowards(*offset, target, speed * dt);
        Layout();
        if (turn != 0)
            if (engine::ui::Node* r = racket()) r->rotation += turn * dt;
        co_await engine::NextFixedStep();
    }
}

void ServeHint::ShowOverlay(bool show) {
    if (engine::ui::Node* o = overlay()) o->SetActive(show);
}

void ServeHint::PointArrow(float angle) {
    if (engine::ui::Node* a = arrow()) a->rotation = angle;
}

void ServeHint::Place(engine::ui::Node* picture, engine::Vec2 at) {
    if (!picture) return;
    picture->anchoredPosition.x = at.x;
    picture->anchoredPosition.y = at.y;
}

void ServeHint::SetBallClickable(bool on) {
    engine::ui::Node* b = ball();
    if (b && b->button) b->button->interactable = on;
}

void ServeHint::WarnMissing() {
    if (warned_) return;
    // The arrow and the message are not part of this check, so their absence alone logs nothing.
    if (overlay() && hand() && ball() && racket()) return;
    warned_ = true;
    engine::log::Warning(
        "ServeHint: the serve hint lacks some of its pictures; showing what it has");
}

// ---- the stroke message -----------------------------------------------------------

void ServeHint::ShowMessage(const std::string& text) {
    // Kept even without a message node, so message() still reports the text.
    messageText_ = text;
    if (engine::ui::Node* m = messageNode()) {
        if (m->text) m->text->value = text;
        m->SetActive(true);
    }
    // Otherwise the older timer would cut the new text short: with messages at 0 s and 1 s, the
    // first would hide the second at 1.2 s instead of 2.2 s.
    messageTimer_.Stop();
    messageTimer_ = engine::StartRoutine(*this, HideMessageLater());
}

void ServeHint::ClearMessage() {
    messageTimer_.Stop();
    messageText_.clear();
    if (engine::ui::Node* m = messageNode()) m->SetActive(false);
}

engine::Routine ServeHint::HideMessageLater() {
    co_await engine::WaitRealSeconds(kMessageTime);
    messageText_.clear();
    if (engine::ui::Node* m = messageNode()) m->SetActive(false);
}

// ---- the timer -------------------------------------------------------------------

void ServeHint::Invoke_UpdateTutorialTimer() {
    Constant::tutorialStart = true;
}
