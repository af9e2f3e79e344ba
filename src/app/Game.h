#pragma once
// The running game: services, the frame loop, the persistent game-data
// objects, the scenes and, when asked, the automation runner. main() makes one
// and calls Run(); tests make one headless and drive Frame() by hand.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrontEnd.h"
#include "app/ScriptRunner.h"
#include "engine/Json.h"
#include "engine/Object.h"

namespace engine {
class Runtime;
class Preferences;
class SecretStore;
class HttpClient;
namespace ui {
class EventSystem;
}
}  // namespace engine

namespace app {

class PersistentObjects;

class Game : public engine::Object {
  public:
    explicit Game(Options options);
    ~Game() override;

    // Sets everything up and opens "Splash". False (with a log line) when the
    // script could not be read or parsed: nothing has run then.
    bool Start(std::unique_ptr<FrontEnd> frontEnd);
    // Runs frames until the window closes or the script quits; the exit status.
    int Run();
    // One frame of `realDelta` seconds (tests, and Run in --fast mode with 1/60).
    void Frame(float realDelta);

    bool finished() const;
    int exitStatus() const;

    ScriptRunner* runner() { return runner_.get(); }
    FrontEnd& frontEnd() { return *frontEnd_; }

  private:
    void SetUpServices();
    bool SetUpAutomation();
    void StartControlReader();
    void DeliverControlLines();
    void SaveAndShutDown();

    Options options_;
    std::unique_ptr<engine::Preferences> prefs_;
    std::unique_ptr<engine::SecretStore> secrets_;
    std::unique_ptr<engine::HttpClient> http_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::ui::EventSystem> events_;
    std::unique_ptr<PersistentObjects> persistent_;
    std::unique_ptr<FrontEnd> frontEnd_;
    std::unique_ptr<ScriptRunner> runner_;
    struct ControlQueue {
        std::mutex mutex;
        std::condition_variable arrived;  // a line came or the input closed
        std::vector<std::string> lines;
        bool closed = false;
    };
    std::shared_ptr<ControlQueue> control_;
    int controlLine_ = 0;
    bool shutDown_ = false;
};

}  // namespace app
