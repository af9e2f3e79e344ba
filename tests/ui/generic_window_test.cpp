// The list-window base: shown for its own screen name with a data request,
// hidden for any other, its rows destroyed only for the lists that drop them.

#include "UiFixture.h"
#include "ui/GenericWindow.h"

namespace {

class ListWindow : public GenericWindow, public IRequestDataToServer {
  public:
    // The window is its own data source: makeRequest points back at this object, so the base's
    // request lands in the counter below.
    ListWindow(engine::ui::Node& rect, engine::ui::Node& content) : GenericWindow(rect) {
        makeRequest = this;
        AddRowList(content);
    }
    void RequestDataToServer() override { ++requests; }
    int requests = 0;
};

class GenericWindowTest : public UiFixture {
  protected:
    // Builds a node called name with two rows under Content, and a window on it that takes its
    // screen name from that node. The unique_ptr keeps the returned reference valid when windows_
    // grows.
    ListWindow& Window(const std::string& name) {
        engine::ui::Node& rect = root_.CreateChild(name);
        engine::ui::Node& content = rect.CreateChild("Content");
        content.CreateChild("Row 1");
        content.CreateChild("Row 2");
        windows_.push_back(std::make_unique<ListWindow>(rect, content));
        return *windows_.back();
    }
    int Rows(const ListWindow& w) { return w._rectTrans.Find("Content")->childCount(); }
    void TearDown() override {
        // The windows refer to nodes of the fixture, so they go before its own teardown.
        windows_.clear();
        UiFixture::TearDown();
    }
    std::vector<std::unique_ptr<ListWindow>> windows_;
};

TEST_F(GenericWindowTest, ShowsForItsOwnNameAndAsksForData) {
    ListWindow& inbox = Window("Inbox");
    TennisEventManager::OpenScreen("Inbox");
    EXPECT_TRUE(inbox.isShown());
    EXPECT_EQ(inbox.requests, 1);
    EXPECT_EQ(inbox.screenName(), "Inbox");
    TennisEventManager::OpenScreen("Store");
    EXPECT_FALSE(inbox.isShown());
    // Hiding must not ask again, so the count stays at 1.
    EXPECT_EQ(inbox.requests, 1);
}

TEST_F(GenericWindowTest, RowsGoOnlyForTheListsThatDropThem) {
    for (const char* name : {"Buddies", "Leaderboard", "Inbox", "Notification"}) {
        ListWindow& w = Window(name);
        // This name matches none of the four and w was never opened, yet its two rows must go.
        // Windows of earlier passes are still alive here.
        TennisEventManager::OpenScreen("DashBoard");
        EXPECT_EQ(Rows(w), 0) << name;
    }
    ListWindow& store = Window("Store");
    TennisEventManager::OpenScreen("DashBoard");
    // Store gets the same call but keeps both rows.
    EXPECT_EQ(Rows(store), 2);
    TennisEventManager::OpenScreen("None");
    EXPECT_FALSE(store.isShown());
}

TEST_F(GenericWindowTest, ColoursOfTheTabs) {
    ListWindow& w = Window("Leaderboard");
    EXPECT_EQ(w.SelectedColor, (engine::Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(w.NormalColor, (engine::Color{1, 1, 1, 0.7f}));
}

TEST_F(GenericWindowTest, MessageAndBlockSendTheirRequests) {
    ListWindow& w = Window("Buddies");
    std::string chatWith;
    GenericWindow::openChat = [&chatWith](const std::string& id) { chatWith = id; };
    w.OnMessageBtnClick("u-7");
    EXPECT_EQ(lastSent(), engine::Json::parse(R"({"en":"MESSAGE","data":{"rUserId":"u-7"}})"));
    EXPECT_EQ(chatWith, "u-7");
    w.OnBlockBtnClick("u-8");
    EXPECT_EQ(lastSent(), engine::Json::parse(R"({"en":"BRB","data":{"rUserId":"u-8"}})"));
    // openChat is static and its lambda refers to the local chatWith, so it is cleared before that
    // string goes out of scope.
    GenericWindow::openChat = nullptr;
}

}  // namespace
