#pragma once
// The texts of the confirmation box for the alert types that have their own:
// title, message and whether the OK button shows (a box without it closes by
// itself after 3 s). `name` is the player last challenged; it is escaped, so
// a name cannot bring its own mark-up into the box.

#include <optional>
#include <string>
#include <string_view>

#include "ui/AlertType.h"

struct ConfirmationText {
    std::string title;
    std::string message;
    bool okShown = false;
};

// nullopt for the types that show the template's own texts.
std::optional<ConfirmationText> ConfirmationFor(AlertType type, std::string_view name);

// The name the dashboard's name field falls back to when none is stored.
inline constexpr std::string_view kDefaultNameFieldText = "Te-1111";
