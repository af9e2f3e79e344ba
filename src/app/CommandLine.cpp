/*
 * Turns the program's arguments into an Options value and holds the help text. The parser makes
 * one pass from left to right, and an option with a value takes the next argument through a shared
 * lambda. The first bad argument ends the pass with nullopt and a message in `error`, so a caller
 * never gets half-filled options. The check between two options waits until the loop is over,
 * because they may come in either order.
 */
#include "app/CommandLine.h"

#include "engine/Json.h"

namespace app {

// The option names here are written out apart from the comparisons in ParseCommandLine, so a new
// option has to be added in both places.
std::string HelpText() {
    return R"(Usage: tabletennis [options]

A 3D table tennis game. Swipe with the mouse (or a finger) over your half of
the table to move the racket and strike the ball.

Options:
  --headless           run the identical game with no window, no GL and no audio
  --fast               advance time by a fixed 1/60 s per frame and run frames
                       back to back (with --headless a long match takes a moment)
  --seed N             seed of every random choice (slogans, toss, robot)
  --data-dir DIR       folder for preferences, secrets and pictures
                       (default $XDG_DATA_HOME/table-tennis or ~/.local/share/table-tennis)
  --settings FILE      deployment settings (JSON); TT_<NAME> variables override them
  --log FILE           also write the log to FILE (mark-up kept)
  --quick-match GAMES  after start-up, open an offline match of 1, 3 or 5 games
                       against the computer
  --script FILE        run automation commands from FILE (see README)
  --control            read automation commands from standard input, one answer
                       line each
  --fullscreen         start in full screen (F11 toggles)
  --window WxH         the window's size at start (default 1280x720, or the
                       screen's usable size when that is smaller)
  --help               this text
)";
}

// `args` must not hold the program's own name: the loop starts at index 0 and would refuse it as
// an unknown option. When an option is repeated, the last value wins.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            // Moving `i` makes the loop skip the value, whatever it looks like: "--log --fast"
            // logs to a file named "--fast". `a` stays bound to the option itself, so later
            // messages and comparisons still see its name.
            return args[++i];
        };
        // Plain flags only set a field. --help does not end the pass either, so a bad option after
        // it still fails.
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fast")
            o.fast = true;
        else if (a == "--control")
            o.control = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            auto n = engine::json::ParseLong(*v);
            // The sign is checked before the cast, which would turn -1 into the largest 64-bit
            // seed.
            if (!n || *n < 0) {
                error = "--seed needs a whole number >= 0, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<std::uint64_t>(*n);
        } else if (a == "--quick-match") {
            auto v = value("1, 3 or 5");
            if (!v) return std::nullopt;
            auto n = engine::json::ParseInt(*v);
            // 0 is refused as well, since Options uses it for "no quick match".
            if (!n || (*n != 1 && *n != 3 && *n != 5)) {
                error = "--quick-match takes 1, 3 or 5 games, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.quickMatchGames = *n;
        } else if (a == "--window") {
            auto v = value("a size WxH");
            if (!v) return std::nullopt;
            // For "1280x720" x is 4, which gives "1280" and "720". Without an 'x' both halves stay
            // empty, as npos + 1 would wrap to 0 and read the whole text as the height.
            size_t x = v->find('x');
            auto w =
                x == std::string::npos ? std::nullopt : engine::json::ParseInt(v->substr(0, x));
            auto h =
                x == std::string::npos ? std::nullopt : engine::json::ParseInt(v->substr(x + 1));
            // Below 320 x 240 no screen can be laid out; beyond 16384 no GL draws.
            if (!w || !h || *w < 320 || *h < 240 || *w > 16384 || *h > 16384) {
                error = "--window takes a size like 1280x720 (320x240 to 16384x16384), not \"" +
                        *v + "\"";
                return std::nullopt;
            }
            o.windowWidth = *w;
            o.windowHeight = *h;
        } else if (a == "--data-dir" || a == "--settings" || a == "--log" || a == "--script") {
            // An empty path has the same effect as leaving the option out, because Game tests
            // these fields with empty().
            auto v = value("a path");
            if (!v) return std::nullopt;
            if (a == "--data-dir")
                o.dataDir = *v;
            else if (a == "--settings")
                o.settingsFile = *v;
            else if (a == "--log")
                o.logFile = *v;
            else
                o.scriptFile = *v;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    if (!o.scriptFile.empty() && o.control) {
        error = "--script and --control exclude each other";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
