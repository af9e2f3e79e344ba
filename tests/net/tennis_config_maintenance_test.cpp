// Maintenance at start-up: the login scene with the maintenance screen, no
// socket, the configuration asked again until the server says the maintenance
// is over, then the socket and the login screen.
#include <gtest/gtest.h>

#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "net/ConfigFixture.h"
#include "net/Maintenance.h"
#include "net/TimerController.h"

namespace {

// The login scene as the app builds it: the login screen's node and the
// maintenance screen over it.
class LoginStandIn : public engine::Scene {
  public:
    // The "timer" child is added before Maintenance is built on the screen node. The links stand
    // for the login screen: the node's scale is the only thing they change, and LoginScreenShown
    // reads it back.
    void Build() override {
        engine::ui::Node& screen = root.CreateChild("Maintenance");
        screen.CreateChild("timer");
        // The links keep a pointer to the node and not to the scene. It stays valid because the
        // scene owns both the node and the object that holds the links.
        engine::ui::Node* loginNode = &login;
        Maintenance::LoginScreenLinks links;
        links.CloseScreen = [loginNode] { loginNode->localScale = engine::Vec3::zero(); };
        links.OpenLoginScreen = [loginNode] { loginNode->localScale = engine::Vec3::one(); };
        maintenance = std::make_unique<Maintenance>(screen, std::move(links));
    }
    engine::ui::Node root{"Canvas"};
    engine::ui::Node login{"Login"};
    // Declared after the nodes, so it is destroyed before them and its links never point at a node
    // that is gone.
    std::unique_ptr<Maintenance> maintenance;
};

// The waiting scene loads the scene GS names next.
class WaitStandIn : public engine::Scene {
  public:
    void Build() override {
        // Without the check for "Wait" the scene would load itself again and again. A missing GS
        // leaves it standing still.
        if (GS::Inst && GS::Inst->NextScene != "Wait")
            engine::SceneManager::Inst->LoadScene(GS::Inst->NextScene);
    }
};

// The path under test runs from the HTTP answer through the configuration to GS and the scene, and
// then to the screen inside it. `Answering` changes the server's side and `Run` lets time pass;
// the tests read the result from the scene.
class MaintenanceTest : public nettest::ConfigFixture {
  protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        // The event lists are shared by the whole program, so subscribers left by an earlier test
        // are removed before anything new subscribes.
        TennisEventManager::ClearAll();
        engine::SceneManager::Inst->Register("Login",
                                             [] { return std::make_unique<LoginStandIn>(); });
        engine::SceneManager::Inst->Register("Wait",
                                             [] { return std::make_unique<WaitStandIn>(); });
    }
    void TearDown() override {
        // The timers go first, while the events and the base fixture they were built on still
        // exist.
        timers.reset();
        TennisEventManager::ClearAll();
        ConfigFixture::TearDown();
    }

    // Null whenever another scene is active, so the two checks below read as "not shown" there
    // instead of failing.
    LoginStandIn* Login() const {
        return dynamic_cast<LoginStandIn*>(engine::SceneManager::Inst->activeScene());
    }
    bool MaintenanceShown() const {
        return Login() && Login()->maintenance && Login()->maintenance->isShown();
    }
    bool LoginScreenShown() const {
        return Login() && !engine::ui::IsZeroScale(Login()->login.localScale);
    }
    // Needs MakeConfig first, because the address comes from the configuration. The new answer
    // serves the requests made from now on.
    void Answering(const engine::Json& changes) {
        http.RespondOk(config->ConfigurationAddress(), Answer(changes));
    }

    // Null unless a test creates it. The tests without it show that the repeated asking does not
    // depend on the count-down.
    std::unique_ptr<TimerController> timers;
};

TEST_F(MaintenanceTest, EndsWhenTheServerSaysSoThenTheSocketIsCreated) {
    MakeConfig();
    engine::log::Capture log;
    Answering({{"m_mode", true}, {"RemoveAfter", 0}});
    config->Start();
    Run(0.5f);
    ASSERT_EQ(gs->GetCurrentScene(), "Login");
    EXPECT_TRUE(config->_serverConfig.m_Mode);
    EXPECT_TRUE(MaintenanceShown());
    EXPECT_FALSE(LoginScreenShown());
    EXPECT_FALSE(log.Contains("maintance"));  // no count-down without a removal time

    // Asked again every few seconds; the scene is not loaded again.
    LoginStandIn* scene = Login();
    size_t asked = http.requests().size();
    Run(10);
    EXPECT_GE(http.requests().size(), asked + 3);
    // The same pointer means that the repeated answers did not load the login scene afresh.
    EXPECT_EQ(Login(), scene);
    EXPECT_TRUE(MaintenanceShown());
    EXPECT_FALSE(SocketCreated());
    // The reconnect loop keeps still meanwhile.
    EXPECT_TRUE(SocketHandler::configuration.maintenance());

    Answering({{"m_mode", false}});
    // One whole interval and a little more, so a request falls inside it wherever the watch stood
    // when the answer changed.
    Run(TennisConfig::kMaintenanceWatchSeconds + 0.5f);
    EXPECT_FALSE(config->_serverConfig.m_Mode);
    EXPECT_TRUE(SocketCreated());
    EXPECT_FALSE(MaintenanceShown());
    EXPECT_TRUE(LoginScreenShown());
    EXPECT_EQ(Login(), scene);
    EXPECT_EQ(fake->address, config->ServerUrl);

    // Over: nothing more is asked.
    asked = http.requests().size();
    Run(10);
    EXPECT_EQ(http.requests().size(), asked);
}

TEST_F(MaintenanceTest, TheEndOfTheRemovalTimeAsksAgainEvenWithoutTheWatch) {
    MakeConfig();
    timers = std::make_unique<TimerController>();
    // The removal time ends at 20 seconds. The runs below reach 15.5 and then 21.5 seconds, one on
    // each side of it.
    Answering({{"m_mode", true}, {"RemoveAfter", 20}});
    config->Start();
    Run(0.5f);
    ASSERT_TRUE(MaintenanceShown());
    EXPECT_TRUE(timers->isRunningMMR);
    // The network goes: the watch does not ask while it is missing.
    network.Set(engine::NetworkReachability::NotReachable);
    size_t asked = http.requests().size();
    Run(15);
    EXPECT_EQ(http.requests().size(), asked);
    // The check is still owed: the flag stays set while the network is missing and is cleared once
    // the question has been asked, as the next test shows.
    EXPECT_TRUE(config->isCanCheckHTTPCall);

    Answering({{"m_mode", false}});
    Run(6);
    // Exactly one request, made by the end of the count-down although the network is still
    // reported missing.
    EXPECT_EQ(http.requests().size(), asked + 1);
    EXPECT_FALSE(config->_serverConfig.m_Mode);
    EXPECT_FALSE(timers->isRunningMMR);
    // The socket waits for the network, then is created.
    EXPECT_FALSE(SocketCreated());
    network.Set(engine::NetworkReachability::ViaLocalArea);
    Run(1.5f);
    EXPECT_TRUE(SocketCreated());
    EXPECT_TRUE(LoginScreenShown());
}

TEST_F(MaintenanceTest, LostNetworkComingBackAsksAgain) {
    MakeConfig();
    Answering({{"m_mode", true}});
    config->Start();
    Run(0.5f);
    network.Set(engine::NetworkReachability::NotReachable);
    size_t asked = http.requests().size();
    Run(7);
    EXPECT_EQ(http.requests().size(), asked);
    network.Set(engine::NetworkReachability::ViaCarrier);
    // Long enough for the watch to come round once and too short for a second time, which is why
    // exactly one more request is expected.
    Run(TennisConfig::kMaintenanceWatchSeconds + 0.2f);
    EXPECT_EQ(http.requests().size(), asked + 1);
    EXPECT_FALSE(config->isCanCheckHTTPCall);
}

TEST_F(MaintenanceTest, ScreenShowsTheRemovalCountDownAndAnswersTheScreenEvent) {
    MakeConfig();
    timers = std::make_unique<TimerController>();
    Answering({{"m_mode", true}, {"RemoveAfter", 125}});
    config->Start();
    Run(0.5f);
    ASSERT_TRUE(MaintenanceShown());
    engine::ui::Node& text = Login()->maintenance->timer;
    // 125 seconds are 2 minutes and 5 seconds. Only half a second has run, so the first tick has
    // not come yet.
    EXPECT_EQ(text.text->value, "02:05");
    // The server's remaining time, asked again, keeps a count-down in step as it is...
    Answering({{"m_mode", true}, {"RemoveAfter", 122}});
    Run(3);
    EXPECT_EQ(text.text->value, "02:02");
    // ...and moves one that is out of step.
    Answering({{"m_mode", true}, {"RemoveAfter", 60}});
    Run(TennisConfig::kMaintenanceWatchSeconds);
    EXPECT_EQ(text.text->value, "01:00");
    EXPECT_TRUE(MaintenanceShown());

    struct Case {
        std::string_view name;
        bool shown;
    };
    // Any screen other than Maintenance closes it. Showing it twice proves that closing does not
    // use it up.
    for (const Case c : {Case{screen::DashBoard, false}, Case{screen::Maintenance, true},
                         Case{screen::None, false}, Case{screen::Maintenance, true}}) {
        SCOPED_TRACE(std::string(c.name));
        TennisEventManager::OpenScreen(c.name);
        EXPECT_EQ(MaintenanceShown(), c.shown);
        EXPECT_EQ(LoginScreenShown(), !c.shown);
    }
}

TEST_F(MaintenanceTest, AnMmrDuringPlayBringsTheScreenUpInTheLoginScene) {
    MakeConfig();
    timers = std::make_unique<TimerController>();
    // Starts outside the login scene and without config->Start(), so the message alone has to
    // bring the login scene and its maintenance screen.
    engine::SceneManager::Inst->LoadScene("Menu");
    Run(0.1f);
    receiver->ReceiveData({{"en", "Mmr"}, {"data", {{"RemoveAfter", 120}}}});
    Run(0.1f);
    ASSERT_EQ(gs->GetCurrentScene(), "Login");
    EXPECT_TRUE(MaintenanceShown());
    EXPECT_FALSE(LoginScreenShown());
    EXPECT_EQ(Login()->maintenance->timer.text->value, "02:00");
}

TEST_F(MaintenanceTest, AVersionTooOldAfterTheMaintenanceShowsTheDialog) {
    MakeConfig();
    Answering({{"m_mode", true}});
    config->Start();
    Run(0.5f);
    // The maintenance ends, but version 2 is now the least allowed and the update is mandatory.
    // The version gate therefore still has to hold the socket back, while the login screen returns
    // behind the dialog.
    Answering({{"m_mode", false}, {"AV", 2}, {"AFDNV", true}});
    Run(TennisConfig::kMaintenanceWatchSeconds + 0.5f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_FALSE(SocketCreated());
    EXPECT_TRUE(LoginScreenShown());
}

}  // namespace
