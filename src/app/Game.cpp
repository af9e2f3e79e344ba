/*
 * Brings up the services, the runtime and the scenes in a fixed order, runs the frames and takes
 * it all down again. Start has to come before Frame, Run or finished, which use the front end it
 * stores. In a frame, platform events come first, then automation, then the runtime's update and
 * last the drawing. Under --control a reader thread passes lines through a locked queue, and the
 * runner sees them only on the thread that runs the frames.
 */
#include "app/Game.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/AutomationState.h"
#include "app/PersistentObjects.h"
#include "app/SceneCatalog.h"
#include "engine/ApplicationFocus.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/services/Application.h"
#include "engine/services/CurlHttp.h"
#include "engine/services/DataDir.h"
#include "engine/services/FileSecretStore.h"
#include "engine/services/Http.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/services/Settings.h"
#include "engine/ui/EventSystem.h"

namespace app {

namespace {
// Serves twice: as the fixed step under --fast and as the shortest frame period otherwise.
constexpr float kFastFrame = 1.f / 60.f;
// A frame longer than this (a breakpoint, a suspended laptop) counts as this long.
constexpr float kLongestFrame = 0.25f;
}  // namespace

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() {
    // Covers a Start that failed and tests that never call Run; after Run it does nothing.
    SaveAndShutDown();
}

void Game::SetUpServices() {
    // The log file is opened first so that messages from the later steps can reach it. Failing to
    // open it only warns.
    if (!options_.logFile.empty() && !engine::log::OpenFile(options_.logFile))
        engine::log::Warning("cannot open the log file " + options_.logFile);
    // The folder has to be set before DataFile is asked for the paths below.
    if (!options_.dataDir.empty()) engine::SetDataDir(options_.dataDir);
    if (!options_.settingsFile.empty()) engine::Settings::Load(options_.settingsFile);

    prefs_ = engine::MakeFilePreferences(engine::DataFile("preferences.json"));
    // The current services are plain pointers to objects this Game owns, so SaveAndShutDown has to
    // clear them.
    engine::Preferences::SetCurrent(prefs_.get());
    secrets_ = std::make_unique<engine::FileSecretStore>(engine::DataFile("secrets"));
    engine::SecretStore::SetCurrent(secrets_.get());
    http_ = std::make_unique<engine::CurlHttp>();
    engine::Http::SetCurrent(http_.get());
}

bool Game::Start(std::unique_ptr<FrontEnd> frontEnd) {
    frontEnd_ = std::move(frontEnd);
    // Under automation standard output carries only the answers.
    if (!options_.scriptFile.empty() || options_.control) engine::log::SetConsoleToStderr(true);
    SetUpServices();
    runtime_ = std::make_unique<engine::Runtime>();
    // Seeding comes before the persistent objects and scenes are made, so with --seed their random
    // choices repeat from run to run.
    if (options_.seed)
        engine::Random::Seed(*options_.seed);
    else
        engine::Random::Seed(static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()));

    // The UI handles the frame's input before any screen's update runs.
    events_ = std::make_unique<engine::ui::EventSystem>();
    engine::OnUpdate(*this, [this] { events_->Process(); });

    engine::ApplicationFocus::Reset();
    persistent_ = std::make_unique<PersistentObjects>(frontEnd_->OpenAudio());
    // As a phone does, the platform reports the app in the foreground once it starts.
    engine::ApplicationFocus::Report(false);
    RegisterScenes(*engine::SceneManager::Inst, options_);
    // Done before the first scene is loaded, so an unreadable script ends the start with no scene
    // opened.
    if (!SetUpAutomation()) return false;
    engine::SceneManager::Inst->LoadScene("Splash");
    return true;
}

bool Game::SetUpAutomation() {
    if (options_.scriptFile.empty() && !options_.control) return true;
    // The callbacks may hold `this` because the Game owns the runner and destroys it in
    // SaveAndShutDown.
    AutomationHost host;
    host.sceneName = [] { return engine::SceneManager::Inst->activeSceneName(); };
    host.state = [] { return StateJson(); };
    host.screenshot = [this](const std::string& path, std::string& error) {
        return frontEnd_->Screenshot(path, error);
    };
    host.resizeWindow = [this](int width, int height, std::string& error) {
        return frontEnd_->ResizeWindow(width, height, error);
    };
    host.setFullscreen = [this](bool on, std::string& error) {
        return frontEnd_->SetFullscreen(on, error);
    };
    host.setAutoplay = [](bool on) { SetAutoplay(on); };
    host.extraTexts = [] { return ExtraVisibleTexts(); };
    // std::endl flushes each answer, so a controller reading from a pipe gets it at once instead
    // of when a buffer fills.
    host.answer = [](const std::string& line) { std::cout << line << std::endl; };
    runner_ = std::make_unique<ScriptRunner>(std::move(host));

    if (options_.control) {
        runner_->setControlMode(true);
        StartControlReader();
        return true;
    }
    std::ifstream in(options_.scriptFile);
    if (!in) {
        engine::log::Error("cannot read the script " + options_.scriptFile);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseScript(text.str());
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        engine::log::Error(options_.scriptFile + ":" + std::to_string(error->line) + ": " +
                           error->message);
        return false;
    }
    runner_->Load(std::move(std::get<std::vector<ScriptCommand>>(parsed)));
    return true;
}

void Game::StartControlReader() {
    // Standard input is read on its own thread into a shared queue; the frame
    // loop hands its lines to the runner on the main thread.
    control_ = std::make_shared<ControlQueue>();
    // The thread is detached because getline can block for as long as the input stays open. It may
    // outlive the Game, so it holds its own share of the queue and never touches `this`.
    std::thread([queue = control_] {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Locked only after a line has come, so a blocked read never keeps the frame loop from
            // the queue.
            std::lock_guard lock(queue->mutex);
            queue->lines.push_back(line);
            queue->arrived.notify_one();
        }
        std::lock_guard lock(queue->mutex);
        queue->closed = true;
        queue->arrived.notify_one();
    }).detach();
}

void Game::DeliverControlLines() {
    std::vector<std::string> lines;
    bool closed;
    {
        std::lock_guard lock(control_->mutex);
        // The swap empties the queue in one short step, and the lines are fed after the lock is
        // gone. Reading `closed` under the same lock means the last lines are fed before
        // EndOfInput.
        lines.swap(control_->lines);
        closed = control_->closed;
    }
    for (const auto& line : lines) runner_->Feed(line, ++controlLine_);
    // `closed` stays true, so EndOfInput is called again on every later delivery.
    if (closed) runner_->EndOfInput();
}

void Game::Frame(float realDelta) {
    engine::Input::BeginFrame();
    frontEnd_->PumpEvents();
    if (control_) DeliverControlLines();
    if (runner_) runner_->PreFrame();
    // Lockstep: the frame waits for the controller's next line.
    while (control_ && runner_->holdsFrames()) {
        {
            // The inner block ends the lock before DeliverControlLines takes the same mutex, which
            // one thread may not lock twice. The predicate also covers lines that came before the
            // wait began.
            std::unique_lock lock(control_->mutex);
            control_->arrived.wait(lock,
                                   [&] { return !control_->lines.empty() || control_->closed; });
        }
        DeliverControlLines();
        runner_->PreFrame();
    }
    runtime_->Frame(realDelta);
    frontEnd_->Render();
}

bool Game::finished() const {
    return frontEnd_->quitRequested() || engine::Application::QuitRequested() ||
           (runner_ && runner_->finished());
}

int Game::exitStatus() const {
    return runner_ ? runner_->exitStatus() : 0;
}

int Game::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!finished()) {
        float delta = kFastFrame;
        if (!options_.fast) {
            auto now = Clock::now();
            // After a pause of 2 s the game moves on by 0.25 s; the rest is dropped, not caught
            // up, since `last` becomes `now`.
            delta = std::min(kLongestFrame, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        Frame(delta);
        // At most 60 frames a second even where the display does not pace the
        // swap (no vsync): a menu must not spin a core. --fast runs flat out.
        if (!options_.fast) {
            // Counted from the start of the frame, so 5 ms of work leaves a sleep of about 11.7
            // ms. A frame that already took longer does not sleep.
            auto next = last + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<float>(kFastFrame));
            std::this_thread::sleep_until(next);
        }
    }
    // Read before the shutdown, which destroys the runner; after that exitStatus would give 0.
    int status = exitStatus();
    SaveAndShutDown();
    return status;
}

void Game::SaveAndShutDown() {
    // Both Run and the destructor come here, so the work is done once. Without a runtime there is
    // nothing to take down.
    if (shutDown_ || !runtime_) return;
    shutDown_ = true;
    if (prefs_) prefs_->Save();
    // The scene goes first, while the persistent objects, the services and the runtime it may use
    // still exist.
    engine::SceneManager::Inst->UnloadActive();
    runner_.reset();
    persistent_.reset();
    events_.reset();
    http_.reset();  // before the runtime: its completions are posted there
    runtime_.reset();
    engine::Http::SetCurrent(nullptr);
    // Only the current pointers are cleared here; the secret store and the preferences live until
    // the Game's members are destroyed.
    engine::SecretStore::SetCurrent(nullptr);
    engine::Preferences::SetCurrent(nullptr);
}

}  // namespace app
