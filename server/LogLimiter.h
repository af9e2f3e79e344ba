#pragma once
// Keeps one connection from flooding the log: each kind of line gets a budget
// of lines per window of time (on the session's clock); lines over it are held
// back and counted, and the next line of that kind that is written says how
// many were. A session's lines about bad input and its traffic lines each go
// through here.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/ProtocolTypes.h"

namespace server {

class LogLimiter {
  public:
    static constexpr std::chrono::milliseconds kWindow{10000};

    // The line to write now, with the count of lines held back before it, or
    // nullopt when this kind has used its budget for the current window.
    std::optional<std::string> Admit(std::string_view kind, std::string line, int budget,
                                     protocol::TimePoint now);
    // One line naming every kind with lines held back and never reported; empty
    // when there is none.
    std::string Unreported() const;

  private:
    struct Kind {
        protocol::TimePoint windowStart{};
        int written = 0;
        long held = 0;
    };
    std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace server
