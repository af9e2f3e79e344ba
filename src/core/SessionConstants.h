#pragma once
// What the lower layers share with the match and with each other for the whole
// process: the kind of match being played, the connection and permission
// flags, the default pictures, and the helpers that turn player names and
// picture addresses into what is shown. All static, main thread only.
//
// The match's rally state, Constant, derives from this struct, so
// Constant::Reconnect in the match and SessionConstants::Reconnect here are one
// member; the folders below the match name this struct, never the rally state.
//
// Every member starts as false, empty or unset. None is reset at a rally or a
// match start: each keeps its value until one of the writers named below
// overwrites it. Nothing is saved between runs.

#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "core/Picture.h"

struct SessionConstants {
    // ---- the match being played ------------------------------------------
    // Online: set from the game mode by GS::StartNewMatch and by the online
    // toss; cleared by the help match and the offline toss.
    static inline bool _isLive = false;
    // The opponent is the computer: from the online toss's answer, set when an
    // offline match starts; cleared with _isLive.
    static inline bool is_Robot = false;
    // A rejoined match is moving the bats back (the match's count-down sets and
    // clears it, the online toss clears it); the loading indicator then keeps
    // no time-out.
    static inline bool reJoinBatMove = false;

    // ---- connection, permissions, lobby ----------------------------------
    // The loading indicator gave up in the lobby or the match while the socket
    // was down: the next report of the missing connection opens the connection
    // overlay. Cleared by the overlay's buttons.
    static inline bool Reconnect = false;
    // The missing-permission dialog shows its "Pallow" button; cleared when it closes.
    static inline bool P_Allow = false;
    // A match was started from the toss or a rematch: the dashboard may offer
    // the more-games list once when it comes back.
    static inline bool isMoreGameShow = false;
    // Cleared when the dashboard starts and by Constant::ResetGlobalVariable
    // (leaving a match, starting the help match).
    static inline bool isPSO = false;
    static inline bool networkcondition = false;
    static inline bool f_loginerror = false;
    static inline bool f_cancellogin = false;

    // ---- pictures and the device -----------------------------------------
    // Shown while a picture slot has nothing better; the header and the offline
    // toss set it to a drawn avatar.
    static inline Picture DefaultImage{};
    static inline Picture DefaultCountry{};
    static inline std::string DVCInfo;
    static inline std::string OSInfo;
    // The computer opponent's strength, 1 (weakest) to 10 (strongest), online
    // and offline; set by the server's "config" ("Robot_speed"), 5 until one
    // has arrived.
    static inline int robot_speed = 5;

    // Where pictures without "https" are fetched from; set by the configuration
    // when it learns the picture base address. Unset: no prefix.
    static inline std::function<std::string()> pictureBaseAddress;

    // The short display form of a player name: the first word cut to 9
    // characters, then " " + the second word's first character + ".", or just
    // "." with one word ("Alexandrina Smith" -> "Alexandri S.", "Bob" -> "Bob.").
    // Characters are code points: a cut never splits a UTF-8 sequence, and
    // malformed bytes come out as U+FFFD.
    static std::string FilterTxt(std::string_view name);

    // A picture address with "https" is used as it is, any other gets the
    // picture base address in front.
    static std::string CheckURLContain(std::string_view url);
    static std::string CheckURLContain(std::string_view url, std::string_view baseAddress);

    // "images/user_avatar/<n>.png" with n uniform in 1..19.
    static std::string GetRobotPicUrl();
    static std::string GetRobotPicUrl(std::mt19937& random);

    // Every member here back to its initial value (a new process; tests).
    static void RestoreInitialValues();
};
