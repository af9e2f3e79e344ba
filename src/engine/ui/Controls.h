#pragma once
// What the value controls do when they change, for the event system and for
// screens that set them from code. Each setter clamps its value and, when the
// value really changed and `notify` is set, calls the control's binding and
// listeners with the new value as text.

#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine::ui {

class Node;

// Toggles: turning one on turns the others of its group (same group name,
// same tree) off, each of them notified. Turning the last "on" toggle of a
// group off is refused unless it allows switching off.
void SetToggle(Node& node, bool on, bool notify = true);

// Sliders: clamped to min..max, rounded with wholeNumbers. Notified with the
// value printed as the shortest text that reads back the same ("2.4", "3").
void SetSliderValue(Node& node, float value, bool notify = true);
// The value under a canvas point along the slider's direction.
void SetSliderFromPoint(Node& node, Vec2 canvasPoint, Vec2 canvasSize, bool notify = true);

// Drop-downs: an index outside the options is refused with a log line.
// Notified with the index as text.
void SetDropdownValue(Node& node, int index, bool notify = true);
// The caption child shows the chosen option.
void RefreshDropdownCaption(Node& node);
// Opens the option list: a full-canvas "Blocker" (a tap on it closes the
// list) and, below the drop-down, "Options" with one button per option,
// "Item 0", "Item 1", ... each with a "Label" text; all under a
// "Dropdown List" node added on top of the drop-down's tree. Choosing an
// item sets the value and closes the list.
void OpenDropdown(Node& node, Vec2 canvasSize);
void CloseDropdown(Node& node);

// Input fields: the text after the content type's filter and the character
// limit. Notifies onValueChanged.
void SetInputText(Node& node, std::string_view text, bool notify = true);
// Appends typed text (filtered, limited), or removes the last character.
void TypeInput(Node& node, std::string_view typed);
void BackspaceInput(Node& node);
// Ends editing: unfocused, onEndEdit and the listeners get the text.
void EndEdit(Node& node);
// What a field shows: the placeholder when empty, '*' per character for passwords.
std::string InputDisplayText(const Node& node);
// Number of characters (not bytes) of UTF-8 text.
int CharacterCount(std::string_view utf8);

// The shortest text of a float that reads back as the same float.
std::string FormatValue(float value);

}  // namespace engine::ui
