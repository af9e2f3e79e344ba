#pragma once
// The address of a shared service ("postgresql://user:password@host:port/db",
// "redis://host:port/0") as it may be shown: every password it holds replaced by
// "****". An address written so that a client library could read a password
// where we do not (an unencoded '@' or '/' in it, a broken %-escape) is refused,
// so that nothing a library says back about it can carry a password we missed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cluster {

struct ServiceAddress {
    std::string redacted;              // the address with each password as "****"
    std::vector<std::string> secrets;  // each password as written and %-decoded
    std::string problem;               // why it is refused ("" when usable); never quotes it
};

// Reads `address`, which must start with one of `schemes` ("postgresql://").
ServiceAddress ReadServiceAddress(std::string_view address,
                                  std::span<const std::string_view> schemes);

// `text` with every occurrence of each secret replaced by "****".
std::string WithoutSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace cluster
