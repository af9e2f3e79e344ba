/*
 * Turns the reply tree hiredis owns into values that own their text and elements, so the result
 * stays usable once hiredis frees its reply.
 */
#include "server/cluster/RedisReply.h"

#include <hiredis/hiredis.h>

namespace cluster {

RedisReply RedisReply::Error(std::string message) {
    RedisReply reply;
    reply.kind = Kind::Error;
    reply.text = std::move(message);
    return reply;
}

RedisReply RedisReply::From(const redisReply& reply) {
    RedisReply out;
    switch (reply.type) {
        case REDIS_REPLY_INTEGER:
            out.kind = Kind::Integer;
            out.integer = reply.integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            out.kind = Kind::Text;
            // The length is passed because the bytes may include NUL, where a plain C string would
            // end.
            out.text.assign(reply.str, reply.len);
            break;
        case REDIS_REPLY_ERROR:
            out.kind = Kind::Error;
            out.text.assign(reply.str, reply.len);
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = Kind::Array;
            out.elements.reserve(reply.elements);
            for (size_t i = 0; i < reply.elements; ++i)
                out.elements.push_back(From(*reply.element[i]));
            break;
        // Nil lands here, and so does a type not listed above, which then looks like no value.
        default:
            out.kind = Kind::Nil;
            break;
    }
    return out;
}

}  // namespace cluster
