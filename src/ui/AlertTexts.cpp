/*
 * Maps an alert type to the title, message and flag of its confirmation, building the text anew on
 * each call and keeping no state.
 */
#include "ui/AlertTexts.h"

#include "engine/ui/RichText.h"

// The name appears in the Busy and CanclePlayReq messages; the other types ignore it. For "Ann",
// Busy gives "Ann is busy. Send request again after some time".
std::optional<ConfirmationText> ConfirmationFor(AlertType type, std::string_view name) {
    // Escaped so that markup characters in a player's name are not read as rich text.
    const std::string who = engine::ui::EscapeRichText(name);
    switch (type) {
        case AlertType::Busy:
            return ConfirmationText{"Busy", who + " is busy. Send request again after some time",
                                    false};
        case AlertType::CanclePlayReq:
            return ConfirmationText{"Request Cancelled",
                                    who + " don't want to play at this moment.", false};
        case AlertType::feedback:
            return ConfirmationText{"Success", "Thanks for your valuable feedback, appreciated!",
                                    false};
        case AlertType::invite:
            return ConfirmationText{"Success", "Successfully invited your friends!", false};
        // The three network problems set the last field to true; the other types here leave it
        // false.
        case AlertType::MyNWError:
            return ConfirmationText{
                "Network Problem",
                "Your network connection is slow. Please check your internet connection.", true};
        case AlertType::OppNwError:
            return ConfirmationText{
                "Network Problem",
                "Not getting event from opponent? Opponent may have network problem.", true};
        case AlertType::MyNWErrorINTable:
            return ConfirmationText{"Network Problem",
                                    "You lost your last game due to network problem.", true};
        case AlertType::report:
            return ConfirmationText{"Success", "Thanks for reporting us.", false};
        // The limits 4 and 10 are just wording here, so a change to the name rule must be repeated
        // in this text.
        case AlertType::NameValidation:
            return ConfirmationText{
                "Alert", "Name must contain minimum 4 and maximum 10 characters.", false};
        // A type without a case gives no text, so callers must handle nullopt.
        default:
            return std::nullopt;
    }
}
