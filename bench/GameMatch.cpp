#include "GameMatch.h"

#include <unistd.h>

#include "app/UiQuery.h"
#include "app/WindowedFrontEnd.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/services/Settings.h"
#include "engine/ui/Handlers.h"
#include "match/Constant.h"
#include "match/TableTennisScene.h"
#include "services/SoundManager.h"

namespace bench {

namespace {

constexpr const char* kResultTitle = "Canvas/GameResult/WinTitle";

int StrokeSounds() {
    audio::SoundManager* sound = audio::SoundManager::Inst;
    return sound ? sound->timesPlayed(audio::SoundManager::kRacketHit) : 0;
}

void ResetProcessState() {
    engine::Settings::Reset(engine::Json::object());
    engine::Input::Reset();
    engine::ui::Handlers::Clear();
    Constant::RestoreInitialValues();
}

}  // namespace

GameMatch::GameMatch(const Setup& setup) : setup_(setup) {
    ResetProcessState();
    // Each match starts on an empty data directory, as a first run does.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tt-bench-" + std::to_string(::getpid()) + "-" + std::to_string(setup.seed));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);

    app::Options options;
    options.headless = !setup.windowed;
    options.fast = true;  // no pacing, no vsync: frames as fast as they run
    options.seed = setup.seed;
    options.dataDir = dataDir_.string();
    options.quickMatchGames = setup.games;

    std::unique_ptr<app::FrontEnd> frontEnd;
    if (setup.windowed) {
        frontEnd = app::MakeWindowedFrontEnd(options, error_);
        if (!frontEnd) return;
    } else {
        frontEnd = std::make_unique<app::HeadlessFrontEnd>();
    }
    game_ = std::make_unique<app::Game>(options);
    if (!game_->Start(std::move(frontEnd))) {
        error_ = "the game did not start";
        game_.reset();
        return;
    }
    // The player joins the match the moment its scene opens, as the app's
    // own built-in player does.
    engine::SceneManager::Inst->OnSceneLoaded(
        engine::Object::Process(), [this](const std::string& name) {
            if (name != TableTennisScene::kName || !TableTennisScene::Inst) return;
            TableTennisScene& match = *TableTennisScene::Inst;
            match.DetachAll();
            player_ = static_cast<AutoPlayer*>(
                &match.Attach(std::make_unique<AutoPlayer>(match.objects(), setup_.player)));
            inMatch_ = true;
            playStart_ = engine::Time::realtimeSinceStartup();
            gameStart_ = engine::Time::time();
            frameStart_ = engine::Time::frameCount();
            hitsStart_ = StrokeSounds();
            gamesSeen_ = Constant::playerwin_set + Constant::oppwin_set;
            points_ = 0;
        });
}

GameMatch::~GameMatch() {
    game_.reset();
    ResetProcessState();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

bool GameMatch::RunUntilMatch(float seconds) {
    if (!game_) return false;
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !inMatch_; ++i) game_->Frame(kFrame);
    return inMatch_;
}

void GameMatch::Frame() {
    game_->Frame(kFrame);
    Watch();
}

void GameMatch::Watch() {
    // A game's last point resets the points in the same step; its final
    // score stays behind in u_score/o_score.
    const int games = Constant::playerwin_set + Constant::oppwin_set;
    if (games > gamesSeen_) {
        points_ += Constant::u_score + Constant::o_score;
        gamesSeen_ = games;
    }
}

bool GameMatch::resultShown() const {
    // The tree search only once the match is over: it would cost more than the frame.
    return Constant::game_stop && app::FindVisible(kResultTitle) != nullptr;
}

double GameMatch::playSeconds() const {
    return engine::Time::realtimeSinceStartup() - playStart_;
}

double GameMatch::gameSeconds() const {
    return engine::Time::time() - gameStart_;
}

std::int64_t GameMatch::frames() const {
    return engine::Time::frameCount() - frameStart_;
}

int GameMatch::pointsPlayed() const {
    return points_;
}

int GameMatch::strokes() const {
    return StrokeSounds() - hitsStart_;
}

}  // namespace bench
