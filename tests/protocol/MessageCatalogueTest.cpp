/*
 * Checks the table of message codes that both sides exchange. An entry is identified by its code
 * together with its direction, and FindMessage looks it up by that pair. The tests walk the whole
 * table for uniqueness, lookup and sending rules, and compare a few entries field by field.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "protocol/MessageCatalogue.h"

namespace {

using protocol::Direction;

TEST(MessageCatalogue, HoldsEveryServerMessageOnceAndEachRequestOnce) {
    // One set per direction, because a code such as CLR may stand once in each.
    std::set<std::string> toClient, toServer;
    for (const auto& entry : protocol::MessageCatalogue()) {
        auto& seen = entry.direction == Direction::ToClient ? toClient : toServer;
        EXPECT_TRUE(seen.insert(std::string(entry.code)).second) << "twice: " << entry.code;
        EXPECT_FALSE(entry.code.empty());
    }
    // Fixed totals make an added or lost entry visible; whoever changes the table changes these
    // numbers too.
    EXPECT_EQ(toClient.size(), 73u);
    EXPECT_EQ(toServer.size(), 56u);  // with "CB", the free-coin collection
}

TEST(MessageCatalogue, LooksUpCodeAndDirectionTogether) {
    struct Case {
        const char* code;
        Direction direction;
        bool found;
        protocol::Scenes scenes;
        protocol::Feature owner;
    };
    // CLR shows that the scenes depend on the direction: Match towards the client, Any towards the
    // server. The lookup is case-sensitive, so "rlr" is not found. The empty values in rows
    // without a match are not compared.
    const Case cases[] = {
        {"CLR", Direction::ToClient, true, protocol::Scenes::Match, protocol::Feature::InMatch},
        {"CLR", Direction::ToServer, true, protocol::Scenes::Any, protocol::Feature::InMatch},
        {"ERROR", Direction::ToClient, true, protocol::Scenes::Any, protocol::Feature::Dispatcher},
        {"ERROR", Direction::ToServer, false, {}, {}},
        {"LBG", Direction::ToClient, true, protocol::Scenes::Lobby, protocol::Feature::Leaderboard},
        {"GCR", Direction::ToClient, true, protocol::Scenes::Mixed, protocol::Feature::Matchmaking},
        {"INFOR", Direction::ToClient, true, protocol::Scenes::Ignored, protocol::Feature::Profile},
        {"rlr", Direction::ToServer, false, {}, {}},
    };
    for (const auto& c : cases) {
        const protocol::MessageEntry* entry = protocol::FindMessage(c.code, c.direction);
        ASSERT_EQ(entry != nullptr, c.found) << c.code;
        if (!entry) continue;
        EXPECT_EQ(entry->scenes, c.scenes) << c.code;
        EXPECT_EQ(entry->owner, c.owner) << c.code;
    }
}

TEST(MessageCatalogue, FindsEveryEntryAsItselfAndNoneInTheOtherDirectionByMistake) {
    for (const auto& entry : protocol::MessageCatalogue()) {
        // Compares addresses, not contents: FindMessage must return a pointer into the same table
        // that MessageCatalogue() hands out, so the table may not be rebuilt on each call.
        EXPECT_EQ(protocol::FindMessage(entry.code, entry.direction), &entry) << entry.code;
        Direction other =
            entry.direction == Direction::ToClient ? Direction::ToServer : Direction::ToClient;
        const protocol::MessageEntry* found = protocol::FindMessage(entry.code, other);
        // No entry in the other direction is fine; one that is found must really have that
        // direction.
        if (found) EXPECT_EQ(found->direction, other) << entry.code;
    }
}

TEST(MessageCatalogue, OnlyLoginRequestsComeBeforeALoginAndChatGoesPlain) {
    for (const auto& entry : protocol::MessageCatalogue()) {
        if (entry.direction != Direction::ToServer) continue;
        bool login = entry.code == "RLR" || entry.code == "GuestSignup" ||
                     entry.code == "FBSignup" || entry.code == "TRACKREPO";
        // Works both ways: a listed code without the flag fails, and so does any other request
        // that has it. The chat check below follows the same pattern.
        EXPECT_EQ(entry.beforeLogin, login) << entry.code;
        bool chat = entry.code == "SM" || entry.code == "SM_ADMIN";
        EXPECT_EQ(entry.carrier == protocol::Carrier::Chat, chat) << entry.code;
    }
}

}  // namespace
