/*
 * Puts requests straight to server::WebRoutes, without a socket, and checks the status, content
 * type and body of the answers. Settings() supplies a configuration parsed from JSON and pointed
 * at the www folder of the source tree. The ImagesFolder fixture starts from the same settings but
 * swaps the pictures for a temporary folder of files, links and other entries. WebRoutes works on
 * the settings object a test keeps, so that object has to outlive it. ParseTarget, which splits
 * and decodes a request target, is tested by itself at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "server/WebRoutes.h"

namespace {

using engine::Json;

// One version is a fraction and the other a whole number, and only iOS is given a forced update,
// so a test can tell the two platforms' values apart in the answer.
server::ServerSettings Settings() {
    auto outcome = server::SettingsFromJson({{"aes_key", "0123456789abcdef0123456789abcdef"},
                                             {"aes_iv", "0123456789abcdef"},
                                             {"public_host", "game.example"},
                                             {"android_version", 1.5},
                                             {"ios_version", 2},
                                             {"ios_force_update", true},
                                             {"maintenance", true},
                                             {"maintenance_remove_after", 90}});
    auto s = outcome.settings;
    s.wwwDir = std::string(TT_SOURCE_DIR) + "/server/www";
    s.imagesDir = std::string(TT_SOURCE_DIR) + "/server/www/images";
    return s;
}

TEST(WebRoutes, ChooseServerAnswersWithTheConfiguration) {
    auto settings = Settings();
    server::WebRoutes web(settings, 8443);
    // The platform and version in the query must be valid, but they do not change the body: both
    // targets get the values of both platforms.
    for (const char* target : {"/chooseServer?det=android&v=1.5", "/chooseServer?det=ios&v=3"}) {
        auto answer = web.Answer({"GET", target});
        ASSERT_EQ(answer.status, 200) << target;
        EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
        Json body = Json::parse(answer.body);
        EXPECT_EQ(body["host"], "game.example");
        EXPECT_EQ(body["port"], "8443");  // a text, as the client reads it
        EXPECT_FLOAT_EQ(body["AV"].get<float>(), 1.5f);
        EXPECT_FLOAT_EQ(body["IV"].get<float>(), 2.0f);
        // Nothing in Settings() sets the Android flag, so this is its default.
        EXPECT_EQ(body["AFDNV"], false);
        EXPECT_EQ(body["IFDNV"], true);
        EXPECT_EQ(body["m_mode"], true);
        EXPECT_EQ(body["RemoveAfter"], 90);
    }
    // Up to here the port was the 8443 given to the constructor; a public port takes its place.
    // The change is made after web was built, so this also shows that web looks at the caller's
    // settings and not at a copy taken earlier.
    settings.publicPort = 443;
    EXPECT_EQ(web.ChooseServer()["port"], "443");
}

TEST(WebRoutes, ChooseServerRefusesAMalformedQuery) {
    auto settings = Settings();
    server::WebRoutes web(settings, 8443);
    // In turn: no query, an unknown platform, no version, a version that is not a number, and a
    // percent sign without two hexadecimal digits after it.
    for (const char* target :
         {"/chooseServer", "/chooseServer?det=windows&v=1", "/chooseServer?det=android",
          "/chooseServer?det=android&v=one", "/chooseServer?det=%zz&v=1"}) {
        auto answer = web.Answer({"GET", target});
        EXPECT_EQ(answer.status, 400) << target;
        // A refusal must not carry the configuration along in its body.
        EXPECT_EQ(answer.body.find("\"host\""), std::string::npos) << target;
    }
}

TEST(WebRoutes, ServesPicturesOnlyFromTheirFolder) {
    auto settings = Settings();
    server::WebRoutes web(settings, 8443);
    auto icon = web.Answer({"GET", "/images/more/snooker.png"});
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.contentType, "image/png");
    // A PNG file starts with one byte that is not text, followed by the letters PNG, hence the
    // offset of 1.
    EXPECT_EQ(icon.body.substr(1, 3), "PNG");
    EXPECT_EQ(web.Answer({"GET", "/images/more/snooker"}).status, 200);  // extension optional
    // Different ways of naming something outside the folder: climbing at once or from a subfolder,
    // dots written as %2e, a doubled slash that leaves an absolute path, a backslash, and an
    // encoded zero byte. The empty name and the absent picture are ordinary misses.
    const char* refused[] = {
        "/images/../settings.dev.json",
        "/images/more/../../privacy.html",
        "/images/%2e%2e/x.png",
        "/images//etc/passwd",
        "/images/more\\snooker.png",
        "/images/more/snooker.png%00",
        "/images/",
        "/images/more/absent.png",
        "/images/../../../../etc/hostname",
    };
    // The answer is 404 for each of them, so a forbidden path looks no different from a picture
    // that does not exist.
    for (const char* target : refused) EXPECT_EQ(web.Answer({"GET", target}).status, 404) << target;
}

// An images folder beside a folder it must not leak, with every kind of entry
// a careless or hostile deployment could leave in it.
class ImagesFolder : public testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path root = dir_.path();
        fs::create_directories(root / "images/sub");
        fs::create_directories(root / "outside");
        std::ofstream(root / "images/inside.png") << "inside picture";
        std::ofstream(root / "images/sub/deeper.png") << "deeper picture";
        std::ofstream(root / "outside/secret.png") << "secret picture";
        // The links carry a .png name so that the extension cannot be the reason they are refused;
        // only where they lead can be.
        fs::create_symlink("/etc/passwd", root / "images/passwd.png");
        // A relative link is resolved from the folder that holds it, so from images this one leads
        // to outside/secret.png under the same root, a file that does exist.
        fs::create_symlink("../outside/secret.png", root / "images/link.png");
        fs::create_symlink(root / "outside/secret.png", root / "images/absolute.png");
        fs::create_symlink("../outside", root / "images/out");
        fs::create_symlink("nowhere.png", root / "images/dangling.png");
        // Has the name of a picture but is a folder, so a check of name and existence alone would
        // let it through.
        fs::create_directories(root / "images/folder.png");
        ASSERT_EQ(::mkfifo((root / "images/fifo.png").c_str(), 0600), 0);
        fs::create_symlink("inside.png", root / "images/alias.png");
        fs::create_symlink("../images/sub/deeper.png", root / "images/roundabout.png");
        fs::create_symlink("sub", root / "images/shortcut");
        // A second way to the same images folder, for the test that reaches it through a link.
        fs::create_symlink("images", root / "linked-images");
        settings_ = Settings();
        // Replaces the folder Settings() chose. This happens before a test body builds its
        // WebRoutes.
        settings_.imagesDir = dir_ / "images";
    }

    testing_support::TempDir dir_{"images"};
    server::ServerSettings settings_;
};

TEST_F(ImagesFolder, RefusesWhatLiesOutsideOrIsNotARegularFile) {
    server::WebRoutes web(settings_, 8443);
    const char* refused[] = {
        "/images/passwd.png",             // a link to a system file
        "/images/passwd",                 // the same, extension left out
        "/images/link.png",               // a relative link out of the folder
        "/images/absolute.png",           // an absolute link out of the folder
        "/images/out/secret.png",         // through a linked folder out
        "/images/dangling.png",           // a link to nothing
        "/images/../outside/secret.png",  // climbing out by name
        "/images/folder.png",             // a folder
        "/images/sub",                    // a folder, extension left out
        "/images/fifo.png",               // a FIFO: must answer at once, not wait for a writer
    };
    for (const char* target : refused) {
        auto answer = web.Answer({"GET", target});
        EXPECT_EQ(answer.status, 404) << target;
        // The same body for each case, so the text does not reveal whether the target exists
        // outside.
        EXPECT_EQ(answer.body, "not found") << target;
    }
}

TEST_F(ImagesFolder, ServesLinksThatStayInside) {
    struct Case {
        const char* target;
        const char* body;
    };
    const Case served[] = {
        {"/images/inside.png", "inside picture"},
        {"/images/alias.png", "inside picture"},
        {"/images/alias", "inside picture"},
        {"/images/roundabout.png", "deeper picture"},  // out by name and back in
        {"/images/shortcut/deeper.png", "deeper picture"},
    };
    // In the second round the configured folder is linked-images, while its files resolve to paths
    // under images. Comparing a resolved file with the unresolved folder name would refuse them
    // all, so the folder has to be resolved as well.
    for (bool linkedFolder : {false, true}) {
        // The images folder may itself be reached through a link.
        if (linkedFolder) settings_.imagesDir = dir_ / "linked-images";
        // Built anew in each round, after the folder was set.
        server::WebRoutes web(settings_, 8443);
        for (const Case& c : served) {
            auto answer = web.Answer({"GET", c.target});
            EXPECT_EQ(answer.status, 200) << c.target << " linked folder " << linkedFolder;
            EXPECT_EQ(answer.body, c.body) << c.target;
            EXPECT_EQ(answer.contentType, "image/png");
        }
    }
}

// A folder that cannot be resolved has to end in a plain 404 and not in an exception.
TEST_F(ImagesFolder, AMissingFolderServesNothing) {
    settings_.imagesDir = dir_ / "no-such-folder";
    server::WebRoutes web(settings_, 8443);
    EXPECT_EQ(web.Answer({"GET", "/images/inside.png"}).status, 404);
}

TEST(WebRoutes, ServesPagesAndTheMoreGamesList) {
    auto settings = Settings();
    server::WebRoutes web(settings, 8443);
    for (const char* target :
         {"/home/GetConfiguration/3", "/privacy", "/home/GetConfiguration/2", "/terms"}) {
        auto page = web.Answer({"GET", target});
        EXPECT_EQ(page.status, 200) << target;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
        EXPECT_NE(page.body.find("<html"), std::string::npos);
    }
    auto list = web.Answer({"GET", "/marketing/moreGame.php?det=android&id=com.example"});
    ASSERT_EQ(list.status, 200);
    Json games = Json::parse(list.body)["games"];
    ASSERT_TRUE(games.is_array());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(games.empty());
    for (const auto& game : games) {
        EXPECT_TRUE(game.contains("n") && game.contains("i") && game.contains("pn"));
        std::string icon = game["i"];
        // With a start of 0, rfind can only match at the very beginning, which makes this a test
        // of the prefix. Cutting off the scheme, host and port afterwards leaves a path such as
        // /images/..., which Answer takes as a target.
        EXPECT_EQ(icon.rfind("https://game.example:8443/images/", 0), 0u) << icon;
        // Every icon the list names is served: a missing one would be asked for again and again.
        EXPECT_EQ(web.Answer({"GET", icon.substr(std::string("https://game.example:8443").size())})
                      .status,
                  200);
    }
}

TEST(WebRoutes, WithoutAPagesFolderBuiltInPagesAreServed) {
    auto settings = Settings();
    // Only the pages folder is missing. The pages then come from the program itself, and the games
    // list is an empty array, so a client still gets JSON it can parse.
    settings.wwwDir = "/nonexistent";
    server::WebRoutes web(settings, 8443);
    EXPECT_EQ(web.Answer({"GET", "/privacy"}).status, 200);
    // Both sides are parsed, so spacing in the text does not matter.
    EXPECT_EQ(Json::parse(web.Answer({"GET", "/moreGames.json"}).body),
              Json::parse(R"({"games":[]})"));
}

TEST(WebRoutes, RefusesPollingAndOtherMethods) {
    auto settings = Settings();
    server::WebRoutes web(settings, 8443);
    auto polling = web.Answer({"GET", "/socket.io/?EIO=4&transport=polling"});
    EXPECT_EQ(polling.status, 400);
    EXPECT_EQ(Json::parse(polling.body)["message"], "Transport unknown");
    // This request is wrong in two ways, an old version and the polling transport. The version is
    // the one reported, so it has to be checked first.
    auto old = web.Answer({"GET", "/socket.io/?EIO=3&transport=polling"});
    EXPECT_EQ(Json::parse(old.body)["message"], "Unsupported protocol version");
    // The path and query are valid, which leaves the method as the only reason for the refusal.
    EXPECT_EQ(web.Answer({"POST", "/chooseServer?det=android&v=1"}).status, 405);
    EXPECT_EQ(web.Answer({"GET", "/nothing-here"}).status, 404);
}

TEST(WebRoutes, ParseTargetDecodesPathAndQuery) {
    // Traced through: %20 becomes a space in the path, the plus sign becomes one in the query, %41
    // becomes A, and flag, having no equals sign, gets an empty value.
    auto t = server::ParseTarget("/a%20b?x=1&y=two+words&x=2&flag&z=%41");
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.path, "/a b");
    EXPECT_EQ(t.query["x"], "1");  // the first of a repeated key
    EXPECT_EQ(t.query["y"], "two words");
    EXPECT_EQ(t.query["flag"], "");
    EXPECT_EQ(t.query["z"], "A");
    // One escape is cut short after a single digit and the other has a g where a hexadecimal digit
    // belongs; the first is in the path, the second in the query.
    EXPECT_FALSE(server::ParseTarget("/a%4").ok);
    EXPECT_FALSE(server::ParseTarget("/a?b=%g1").ok);
}

}  // namespace
