#include "match/ServeHint.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/Constant.h"

namespace {
constexpr const char* kTimerName = "UpdateTutorialTimer";
}

ServeHint::ServeHint(Pictures pictures) : pictures_(pictures) {
    engine::ui::Node* nodes[4] = {pictures.helpObject, pictures.handracket, pictures.ball,
                                  pictures.racket};
    for (int i = 0; i < 4; ++i)
        if (nodes[i]) lives_[i] = nodes[i]->life();
}

ServeHint::~ServeHint() = default;

ServeHint::Pictures ServeHint::MakeOverlay(engine::ui::Node& parent) {
    using engine::ui::Node;
    auto picture = [](Node& under, const char* name, engine::Vec2 size, engine::Color color) {
        Node& n = under.CreateChild(name);
        n.anchorMin = n.anchorMax = {0, 0};
        n.sizeDelta = size;
        n.image = engine::ui::Image{};
        n.image->color = color;
        n.image->raycastTarget = false;
        return &n;
    };
    Pictures p;
    Node& overlay = parent.CreateChild("helpObject");
    overlay.anchorMin = {0, 0};
    overlay.anchorMax = {1, 1};
    overlay.sizeDelta = {0, 0};
    overlay.SetActive(false);
    p.helpObject = &overlay;
    p.handracket = picture(overlay, "handracket", {90, 120}, {0.96f, 0.8f, 0.66f, 1});
    p.racket = picture(*p.handracket, "racket", {80, 80}, {0.8f, 0.1f, 0.1f, 1});
    p.racket->anchorMin = p.racket->anchorMax = {0.5f, 1};
    p.ball = picture(overlay, "ball", {36, 36}, engine::Color::White());
    p.ball->button = engine::ui::Button{};
    Place(p.handracket, kHandStart);
    Place(p.ball, kBallStart);
    return p;
}

engine::ui::Node* ServeHint::Alive(engine::ui::Node* picture, const engine::Life& life) const {
    return picture && engine::Alive(life) ? picture : nullptr;
}

// ---- the routine ---------------------------------------------------------------

void ServeHint::TutorialStart() {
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

engine::Routine ServeHint::HintLoop() {
    for (;;) {
        co_await StartPositionVariale();
        co_await MoveBackword();
        co_await ShotBall();
    }
}

engine::Routine ServeHint::StartPositionVariale() {
    stage_ = "StartPositionVariale";
    ShowOverlay(true);
    Place(hand(), kHandStart);
    Place(ball(), kBallStart);
    // The racket picture stands edge-on to the hand at the start; the
    // interface turns pictures about z only, so the turn about y is dropped.
    if (engine::ui::Node* r = racket()) r->rotation = kRacketStartAngle;
    SetBallClickable(false);
    co_await engine::WaitSeconds(0.2f);
}

engine::Routine ServeHint::MoveBackword() {
    stage_ = "MoveBackword";
    co_await MovePicture(hand(), kHandBack, kBackSpeed, 0);
    SetBallClickable(true);
    co_await engine::WaitSeconds(1);
}

engine::Routine ServeHint::ShotBall() {
    stage_ = "ShotBall";
    ShowOverlay(false);
    co_await engine::WaitSeconds(1);
    ShowOverlay(true);
    Place(ball(), kBallStart);
    Place(hand(), kHandSwingStart);
    co_await MovePicture(hand(), kHandSwingEnd, kSwingSpeed, kRacketTurn);
    co_await MovePicture(ball(), kBallEnd, kBallSpeed, 0);
    co_await engine::WaitSeconds(1);
    ShowOverlay(false);
}

engine::Routine ServeHint::MovePicture(engine::ui::Node* picture, engine::Vec2 target, float speed,
                                       float turn) {
    if (!picture) co_return;
    const engine::Life life = picture->life();
    for (;;) {
        if (!engine::Alive(life)) co_return;
        engine::Vec2 at{picture->anchoredPosition.x, picture->anchoredPosition.y};
        if (at == target) co_return;
        const float dt = engine::Time::fixedDeltaTime();
        engine::Vec2 next = engine::MoveTowards(at, target, speed * dt);
        picture->anchoredPosition.x = next.x;
        picture->anchoredPosition.y = next.y;
        if (turn != 0)
            if (engine::ui::Node* r = racket()) r->rotation += turn * dt;
        co_await engine::NextFixedStep();
    }
}

void ServeHint::ShowOverlay(bool show) {
    if (engine::ui::Node* o = overlay()) o->SetActive(show);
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
    if (overlay() && hand() && ball() && racket()) return;
    warned_ = true;
    engine::log::Warning(
        "ServeHint: the serve hint lacks some of its pictures; showing what it has");
}

// ---- the timer -------------------------------------------------------------------

void ServeHint::Invoke_UpdateTutorialTimer() {
    CancelTutorialTimer();
    timeSpan_ = 0;
    engine::InvokeRepeating(*this, kTimerName, 1, 1, [this] { UpdateTutorialTimer(); });
}

void ServeHint::UpdateTutorialTimer() {
    timeSpan_ += 1;
    if (timeSpan_ > static_cast<float>(kTicksBeforeHint - 1)) {
        Constant::tutorialStart = true;
        CancelTutorialTimer();
    }
}

void ServeHint::CancelTutorialTimer() {
    engine::CancelInvoke(*this, kTimerName);
}

bool ServeHint::timerRunning() const {
    return engine::IsInvoking(*this, kTimerName);
}
