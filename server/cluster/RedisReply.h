#pragma once
// What Redis answered: nothing (nil), an integer, text (a bulk string or a status
// such as "OK"; binary-safe), an array of replies, or an error. A command that
// could not reach the server answers an error too, and its link says so.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct redisReply;

namespace cluster {

struct RedisReply {
    enum class Kind { Nil, Integer, Text, Array, Error };

    Kind kind = Kind::Nil;
    std::int64_t integer = 0;
    std::string text;  // of Text and Error
    std::vector<RedisReply> elements;

    bool IsNil() const { return kind == Kind::Nil; }
    bool IsError() const { return kind == Kind::Error; }
    bool IsText(std::string_view expected) const { return kind == Kind::Text && text == expected; }

    static RedisReply Error(std::string message);
    // A copy of what hiredis read.
    static RedisReply From(const redisReply& reply);
};

}  // namespace cluster
