#pragma once
// A list cell that sent an action and waits for its answer.

#include <string>

class IActionResponse {
  public:
    virtual ~IActionResponse() = default;
    virtual void OnSuccess(const std::string& text) = 0;
};
