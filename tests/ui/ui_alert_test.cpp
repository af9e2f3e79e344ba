// The question box: its question for each kind, the answer reaching the row
// that asked only for "OK", and a row destroyed meanwhile left alone.

#include "UiFixture.h"
#include "ui/UIAlert.h"

namespace {

// Records the kind passed with each confirmation, so a test sees both how often the row was told
// and about what.
struct Row : engine::Object, IAlertAction {
    std::vector<std::string> confirmed;
    void OnConformed(const std::string& typ) override { confirmed.push_back(typ); }
};

class UIAlertTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        alert_ = std::make_unique<UIAlert>(Panel("UIAlert", {"Title", "MsgTxt"}));
    }
    void TearDown() override {
        // The alert goes before the fixture it was built on.
        alert_.reset();
        UiFixture::TearDown();
    }
    std::unique_ptr<UIAlert> alert_;
};

struct QuestionCase {
    const char* typ;
    const char* name;
    const char* message;
};

TEST_F(UIAlertTest, AsksTheQuestionOfEachKind) {
    // Both spellings of block give the same text, an empty name leaves two spaces before the
    // question mark, and an unknown or empty kind stops after the opening words, without the name.
    const QuestionCase cases[] = {
        {"block", "Sam", "Are you sure you want to block Sam ?"},
        {"Block", "Sam", "Are you sure you want to block Sam ?"},
        {"delete", "", "Are you sure you want to delete  ?"},
        {"Reject", "", "Are you sure you want to reject  ?"},
        {"report", "Sam", "Are you sure you want to "},
        {"", "Sam", "Are you sure you want to "},
    };
    Row row;
    for (const QuestionCase& c : cases) {
        // No answer is given between cases, so each call must replace the question still on show.
        alert_->ShowAlert(&row, row.life(), c.typ, "Title", c.name);
        EXPECT_EQ(alert_->MsgTxt.text->value, c.message) << c.typ;
        EXPECT_EQ(alert_->alertTyp, c.typ);
        EXPECT_TRUE(alert_->isShown());
    }
}

TEST_F(UIAlertTest, OkTellsTheRowAndEveryAnswerHides) {
    Row row;
    alert_->ShowAlert(&row, row.life(), "block", "Block", "Sam");
    alert_->OnButtonClick("Cancel");
    EXPECT_TRUE(row.confirmed.empty());
    EXPECT_FALSE(alert_->isShown());
    EXPECT_FALSE(alert_->hasSender());

    alert_->ShowAlert(&row, row.life(), "block", "Block", "Sam");
    // Goes through the handler registered by name instead of the method, so the registration is
    // tested as well.
    EXPECT_TRUE(engine::ui::Handlers::Call("UIAlert.OnButtonClick", "OK"));
    // Exactly one entry: the cancelled question above added none.
    EXPECT_EQ(row.confirmed, std::vector<std::string>{"block"});
    EXPECT_FALSE(alert_->isShown());

    // The sender is forgotten: a second "OK" tells nobody.
    alert_->OnButtonClick("OK");
    EXPECT_EQ(row.confirmed.size(), 1u);
}

TEST_F(UIAlertTest, ARowDestroyedWhileAskingIsNotTold) {
    auto row = std::make_unique<Row>();
    alert_->ShowAlert(row.get(), row->life(), "delete", "Delete", "");
    // The alert was given a raw pointer and the row's life; it must notice the end through the
    // latter, before any button is pressed.
    row.reset();
    EXPECT_FALSE(alert_->hasSender());
    alert_->OnButtonClick("OK");  // would be a call on a destroyed row
    EXPECT_FALSE(alert_->isShown());
}

TEST_F(UIAlertTest, NamesAreShownAsTyped) {
    Row row;
    alert_->ShowAlert(&row, row.life(), "block", "Block", "<b>Sam</b>");
    // Checks only that the raw tag is absent from the text, not what takes its place.
    EXPECT_EQ(alert_->MsgTxt.text->value.find("<b>Sam"), std::string::npos);
}

}  // namespace
