/*
 * Sets up and changes the state that scenes share, and holds small helpers for colours, coin texts
 * and node scaling. Customisation values are read once in the constructor, pass through the
 * Checked functions and fall back to defaults, so stored numbers outside the choices do not reach
 * the fields. StartNewMatch and startHelp each build a complete MatchData locally and then assign
 * it, so no setting of the previous match survives. Animated scaling keeps its tweens in a map by
 * node, which both ScaleObj overloads consult first.
 */
#include "core/GS.h"

#include <cmath>

#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/services/Device.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"

namespace {

// Trimming is limited to texts with a decimal point, because a plain "100" would otherwise shrink
// to "1". An infinite or NaN stake has no point in its text and is logged as it is.
std::string FloatText(float value) {
    std::string text = std::to_string(value);
    // "100.000000" -> "100", "2.500000" -> "2.5"
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

int CheckedChoice(int value, int count, std::string_view what, std::string_view from) {
    if (value >= 1 && value <= count) return value;
    engine::log::Warning(std::string(what) + " " + std::to_string(value) + " from " +
                         std::string(from) + " is not one of 1.." + std::to_string(count) +
                         ", choice 1 used");
    return 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

GS::GS() : GS(engine::Device::UniqueIdentifier()) {}

GS::GS(std::string deviceId) : DEVICE_ID(std::move(deviceId)) {
    FPRR_ID = "";
    BFRR_ID = "";
    prefs::MoveSecretsOutOfPreferences();
    ReadCustomisation();
    isResultDeclare = _isHelp = is_replaytournament = isReceivedNwError = false;
    isCanRePlay = isReceivedNotEnoughCoin = isReplay = isTournamentResult = false;
    isBacktoLobby = false;
    isCanTouchUI = true;
    userInfo = UserData{};
    OppInfo = OppData{};
    gameInfo = GameInfo{};
    curInningInfo = MatchData{};
    UIClickThresholdTime = 20;
}

void GS::ReadCustomisation() {
    // "tableID" and "Oppbat" decide by their presence; a stored number that is
    // no longer a choice (or a missing "batID" next to a "tableID") falls back.
    if (prefs::Has(prefs::tableID)) {
        table = CheckedTable(prefs::GetInt(prefs::tableID), "\"tableID\"");
        bat = CheckedBat(prefs::GetInt(prefs::batID), "\"batID\"");
        batcolor = CheckedBatColor(prefs::GetString(prefs::batcolor), "\"batcolor\"");
    } else {
        table = 1;
        bat = 1;
        batcolor = kDefaultBatColor;
    }
    if (prefs::Has(prefs::Oppbat)) {
        oppbat = CheckedBat(prefs::GetInt(prefs::Oppbat), "\"Oppbat\"");
        oppbatcolor = CheckedBatColor(prefs::GetString(prefs::Oppbatcolor), "\"Oppbatcolor\"");
    } else {
        oppbat = 1;
        oppbatcolor = kDefaultBatColor;
    }
}

// Choices are 1-based, so 0 is rejected like any number above the count.
int GS::CheckedTable(int value, std::string_view from) {
    return CheckedChoice(value, kTableChoices, "table", from);
}

int GS::CheckedBat(int value, std::string_view from) {
    return CheckedChoice(value, kBatChoices, "racket pattern", from);
}

std::string GS::CheckedBatColor(std::string_view value, std::string_view from) {
    // An accepted colour keeps the text it came in, so a short form such as "#abc" is not
    // expanded.
    if (ParseHtmlColor(value)) return std::string(value);
    engine::log::Warning("racket colour \"" + std::string(value) + "\" from " + std::string(from) +
                         " is not a colour, " + std::string(kDefaultBatColor) + " used");
    return std::string(kDefaultBatColor);
}

void GS::StartNewMatch(GameMode mode, int Sets, float bet_coin) {
    if (Sets != 1 && Sets != 3 && Sets != 5) {
        engine::log::Warning("StartNewMatch: " + std::to_string(Sets) +
                             " games is not a match length, 1 used");
        Sets = 1;
    }
    // Written as a negated comparison because NaN fails every ordering test: NaN < 0 is false and
    // would slip through. Positive infinity passes the comparison, so isfinite is needed as well.
    if (!(bet_coin >= 0) || !std::isfinite(bet_coin)) {
        engine::log::Warning("StartNewMatch: stake " + FloatText(bet_coin) + " refused, 0 used");
        bet_coin = 0;
    }
    gameMode = mode;
    // A leave of the last match must not hide this one's result.
    isBacktoLobby = false;
    engine::log::Info(std::string("Game Mode>>>") + ToString(mode));
    // The flag is assigned on each start, so an Offline or Tournament match also clears what an
    // earlier Online match left.
    SessionConstants::_isLive = mode == GameMode::Online;
    MatchData match;
    match.targetSets = Sets;
    match.bet_coin = bet_coin;
    curInningInfo = match;
    engine::log::Info("Target Sets>>" + std::to_string(Sets));
    engine::log::Info("Bet Coin>>" + FloatText(bet_coin));
    SetPrevMatch(1);
}

// Unlike StartNewMatch, this leaves PrevMatch and isBacktoLobby as they are. It also bypasses the
// match length check, which would turn two games into one.
void GS::startHelp() {
    _isHelp = true;
    MatchData match;
    match.isMyService = true;
    match.targetSets = 2;
    match.bet_coin = 100;
    curInningInfo = match;
    gameMode = GameMode::Help;
    SessionConstants::_isLive = false;
    SessionConstants::is_Robot = false;
}

void GS::SetPrevMatch(int id) {
    PrevMatch = id;
    prefs::SetInt(prefs::PrevMatch, id);
}

void GS::LoadNextScene(std::string_view sceneName) {
    NextScene = std::string(sceneName);
    engine::SceneManager* scenes = engine::SceneManager::Inst;
    if (scenes == nullptr) {
        engine::log::Warning("LoadNextScene: no scene manager, \"" + NextScene + "\" waits");
        return;
    }
    // The scene manager is asked for the waiting scene whatever the target is; the target travels
    // in NextScene alone.
    scenes->LoadScene(scene::Wait);
}

std::string GS::GetCurrentScene() const {
    engine::SceneManager* scenes = engine::SceneManager::Inst;
    return scenes != nullptr ? scenes->activeSceneName() : std::string();
}

// ReadCustomisation takes all three from the store once "tableID" exists, so they are written
// together.
void GS::SaveTableORRacket() {
    prefs::SetInt(prefs::tableID, table);
    prefs::SetInt(prefs::batID, bat);
    prefs::SetString(prefs::batcolor, batcolor);
}

void GS::ScaleObj(engine::ui::Node& rect, engine::Vec3 scale) {
    CancelScaling(rect);
    rect.localScale = scale;
}

void GS::ScaleObj(engine::ui::Node& obj, engine::Vec3 scale, float wait) {
    CancelScaling(obj);
    if (!(wait > 0)) wait = 0;  // negative or not a number: start at once
    // The tween is stored under the node's address so that a later ScaleObj call for the same node
    // can find and cancel it.
    scaling_[&obj] = engine::ui::ScaleTo(obj, obj, scale, kScaleSeconds)
                         .setEase(engine::Ease::OutExpo)
                         .setIgnoreTimeScale(true)
                         .setDelay(wait);
}

void GS::CancelScaling(const engine::ui::Node& node) {
    auto it = scaling_.find(&node);
    if (it != scaling_.end()) {
        it->second.Cancel();
        scaling_.erase(it);
    }
    // A tween that ends by itself leaves its entry behind, so each call also sweeps out the
    // finished ones of all nodes. Without this the map would keep growing with stale addresses.
    std::erase_if(scaling_, [](const auto& entry) { return !entry.second.running(); });
}

std::optional<engine::Color> GS::ParseHtmlColor(std::string_view code) {
    if (code.empty() || code.front() != '#') return std::nullopt;
    std::string_view hex = code.substr(1);
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // All characters are checked up front, because HexDigit's -1 would otherwise enter the channel
    // arithmetic below.
    for (char c : hex)
        if (HexDigit(c) < 0) return std::nullopt;

    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Channels the text does not give keep 1, so "#rgb" and "#rrggbb" come out opaque.
    float value[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < channels; ++i) {
        // A short digit stands for itself doubled, and 17 times the digit gives that: in "#f80", f
        // is 15 * 17 = 255 and 8 is 8 * 17 = 136, the same as "88". In the long form "d0" is 13 *
        // 16 + 0 = 208.
        int v = shortForm ? HexDigit(hex[i]) * 17
                          : HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]);
        value[i] = static_cast<float>(v) / 255.0f;
    }
    return engine::Color{value[0], value[1], value[2], value[3]};
}

engine::Color GS::HascodeToColor(std::string_view code) {
    if (auto color = ParseHtmlColor(code)) return *color;
    engine::log::Warning("HascodeToColor: \"" + std::string(code) + "\" is not a colour");
    return engine::Color::White();
}

std::string GS::FormateCoins(std::int64_t coins) {
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude =
        coins < 0 ? ~static_cast<std::uint64_t>(coins) + 1 : static_cast<std::uint64_t>(coins);
    // Negating the signed minimum would overflow; inverting the unsigned bits and adding 1 does
    // not. For -1500 this yields 1500, and the sign is put back on return.
    std::string digits = std::to_string(magnitude);
    std::string out;
    // Size of the leading group: 1234567 has seven digits, 7 % 3 = 1, so a comma follows the 1 and
    // then each third digit.
    int untilComma = static_cast<int>(digits.size() % 3);
    // With six digits the remainder is 0, which would put a comma before the first digit.
    if (untilComma == 0) untilComma = 3;
    for (char d : digits) {
        if (untilComma == 0) {
            out += ',';
            untilComma = 3;
        }
        out += d;
        --untilComma;
    }
    return coins < 0 ? "-" + out : out;
}
