#pragma once
// A list row that asked the question box something: told when the player
// answers "OK", with the type of the question ("block", "delete", "reject").

#include <string>

class IAlertAction {
  public:
    virtual ~IAlertAction() = default;
    virtual void OnConformed(const std::string& typ) = 0;
};
