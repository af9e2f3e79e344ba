// Each kind of confirmation shows its own exact texts; the others keep the
// template's; a challenged player's name cannot bring mark-up along.

#include <gtest/gtest.h>

#include "ui/AlertTexts.h"

namespace {

// One row of expected output. okShown says whether the box offers its OK button; a box without one
// has to close by itself.
struct TextCase {
    AlertType type;
    const char* title;
    const char* message;
    bool okShown;
};

// Titles and messages are compared character for character, so a change of wording has to be made
// here and in the code together. The given name appears in the first two rows; the remaining
// messages are fixed.
const TextCase kTexts[] = {
    {AlertType::Busy, "Busy", "Sam is busy. Send request again after some time", false},
    {AlertType::CanclePlayReq, "Request Cancelled", "Sam don't want to play at this moment.",
     false},
    {AlertType::feedback, "Success", "Thanks for your valuable feedback, appreciated!", false},
    {AlertType::invite, "Success", "Successfully invited your friends!", false},
    {AlertType::MyNWError, "Network Problem",
     "Your network connection is slow. Please check your internet connection.", true},
    {AlertType::OppNwError, "Network Problem",
     "Not getting event from opponent? Opponent may have network problem.", true},
    {AlertType::MyNWErrorINTable, "Network Problem",
     "You lost your last game due to network problem.", true},
    {AlertType::report, "Success", "Thanks for reporting us.", false},
    {AlertType::NameValidation, "Alert", "Name must contain minimum 4 and maximum 10 characters.",
     false},
};

TEST(AlertTexts, EachTypeShowsItsExactTexts) {
    for (const TextCase& c : kTexts) {
        auto text = ConfirmationFor(c.type, "Sam");
        // The result is dereferenced in the next lines, so an empty one must end the test here.
        // The type's name in the output tells which row failed.
        ASSERT_TRUE(text) << AlertTypeName(c.type);
        EXPECT_EQ(text->title, c.title) << AlertTypeName(c.type);
        EXPECT_EQ(text->message, c.message) << AlertTypeName(c.type);
        EXPECT_EQ(text->okShown, c.okShown) << AlertTypeName(c.type);
    }
}

TEST(AlertTexts, OtherTypesKeepTheTemplateTexts) {
    // These eleven types and the nine in the table make twenty, matching the numbers 0 to 19. An
    // empty result is the sign that the template's own texts stay. A new type belongs in one of
    // the two lists.
    for (AlertType t :
         {AlertType::Delete, AlertType::Block, AlertType::Reject, AlertType::Rejoin,
          AlertType::BackToLobby, AlertType::Login, AlertType::PlayReq, AlertType::ChatMsg,
          AlertType::OppNWErrorINTable, AlertType::MissingPER, AlertType::Purchase})
        EXPECT_FALSE(ConfirmationFor(t, "Sam")) << AlertTypeName(t);
}

TEST(AlertTexts, NamesCannotInjectMarkup) {
    auto text = ConfirmationFor(AlertType::Busy, "<color=red>Evil</color>");
    ASSERT_TRUE(text);
    // The tag must be gone in its working form while the readable part of the name survives; how
    // the tag is disarmed is left open.
    EXPECT_EQ(text->message.find("<color=red>"), std::string::npos);
    EXPECT_NE(text->message.find("Evil"), std::string::npos);
}

TEST(AlertTypes, NumbersAreTheGamesOwn) {
    // Fixed as plain integers because the conversion below starts from a number: inserting a type
    // in the middle would shift the ones after it.
    EXPECT_EQ(static_cast<int>(AlertType::Delete), 0);
    EXPECT_EQ(static_cast<int>(AlertType::Busy), 8);
    EXPECT_EQ(static_cast<int>(AlertType::NameValidation), 17);
    EXPECT_EQ(static_cast<int>(AlertType::Purchase), 19);
    EXPECT_EQ(AlertTypeFromInt(13), AlertType::OppNwError);
    // 20 is one past Purchase and -1 one before Delete. Both must give an empty result instead of
    // a value that names no type.
    EXPECT_FALSE(AlertTypeFromInt(20));
    EXPECT_FALSE(AlertTypeFromInt(-1));
    EXPECT_EQ(AlertTypeName(AlertType::MyNWErrorINTable), "MyNWErrorINTable");
}

}  // namespace
