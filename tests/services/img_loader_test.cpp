// The picture loader on the manual clock with a fake HTTP client and a fresh
// data folder: what a slot shows before, during and after a download, which
// copy is kept for offline display, and that a slot or loader that goes away
// before its picture arrives is left alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GS.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/ManualClock.h"
#include "engine/services/DataDir.h"
#include "engine/services/FakeHttp.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/services/TempFolder.h"
#include "engine/ui/Node.h"
#include "services/Avatars.h"
#include "services/IMGLoader.h"
#include "services/IMGLoaderPng.h"

namespace {

using testing_support::Exists;
using testing_support::ReadText;
using testing_support::WriteText;

constexpr const char* kOwn = "https://pictures.example/me.png";
constexpr const char* kOpponent = "https://pictures.example/opponent.png";

// The red value tells pictures apart: encoding the same value again gives the bytes a stored file
// is compared with.
std::string Picture1x1(std::uint8_t red) {
    pictures::Pixels p;
    p.width = p.height = 1;
    p.rgba = {red, 0, 0, 255};
    return pictures::EncodePng(p);
}

// Gives each test its own stores, data folder, HTTP client and pair of nodes, and installs them in
// the process-wide slots that the loader works through.
class IMGLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::SetDataDir(folder_.path());
        engine::Http::SetCurrent(&http_);
        gs_ = std::make_unique<GS>("test-device");
        SessionConstants::DefaultImage = Picture{"Useravtar/7"};
        SessionConstants::pictureBaseAddress = nullptr;
        icon_ = &root_.CreateChild("Icon");
        preloader_ = &root_.CreateChild("Preloader");
        preloader_->image.emplace();
    }
    // The loader goes first, while its nodes, clock and HTTP client still exist. The global slots
    // are cleared because the objects they point to die with the fixture.
    void TearDown() override {
        loader_.reset();
        gs_.reset();
        clock_.Shutdown();
        engine::Http::SetCurrent(nullptr);
        engine::SetDataDir("");
        SessionConstants::DefaultImage = {};
        // A test's callback may capture its locals by reference, so it must not survive into the
        // next test.
        IMGLoader::onProfilePicture = nullptr;
        engine::Preferences::SetCurrent(nullptr);
        engine::SecretStore::SetCurrent(nullptr);
    }

    // Replaces the previous loader, so a reference from an earlier call dangles afterwards. The
    // new loader is built before the old one is destroyed, so both exist on the same icon for a
    // moment.
    IMGLoader& Loader(bool own) {
        loader_ = std::make_unique<IMGLoader>(*icon_, preloader_);
        loader_->isOwnPicture = own;
        return *loader_;
    }
    // An icon without an image and one with an empty sprite both read as "".
    std::string Sprite() const { return icon_->image ? icon_->image->sprite : ""; }
    // Answers arrive only as frames pass, so checks made before this call see the slot as LoadIMG
    // left it.
    void Deliver() { clock_.Frames(2); }

    // Members are destroyed in reverse order, so the clock outlives everything declared after it,
    // and the loader goes before the nodes it refers to.
    engine::testing::ManualClock clock_;
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets_ = engine::MakeMemorySecretStore();
    engine::FakeHttp http_;
    std::unique_ptr<GS> gs_;
    engine::ui::Node root_{"Canvas"};
    engine::ui::Node* icon_ = nullptr;
    engine::ui::Node* preloader_ = nullptr;
    std::unique_ptr<IMGLoader> loader_;
};

TEST_F(IMGLoaderTest, OwnPictureOfflineWithoutCopyShowsDefaultThenTheDownload) {
    http_.RespondOk(kOwn, Picture1x1(200));
    IMGLoader& loader = Loader(true);
    loader.LoadIMG(kOwn, true);
    EXPECT_EQ(Sprite(), avatars::SpriteFor(avatars::Player()));  // the player's, not the default
    EXPECT_FALSE(preloader_->active);
    EXPECT_FALSE(loader.isLoaded);

    Deliver();
    EXPECT_TRUE(loader.isLoaded);
    // The slot shows the file the download was saved to, so the sprite is that file's path.
    EXPECT_EQ(Sprite(), IMGLoader::OfflinePicturePath());
    EXPECT_EQ(ReadText(IMGLoader::OfflinePicturePath()), Picture1x1(200));
    EXPECT_TRUE(preloader_->active);
    EXPECT_EQ(http_.requests(), std::vector<std::string>{kOwn});
}

TEST_F(IMGLoaderTest, FailedDownloadKeepsTheOfflineCopy) {
    // Red 10 marks the kept copy, so an overwrite would show in the final byte comparison.
    WriteText(IMGLoader::OfflinePicturePath(), Picture1x1(10));
    http_.Respond(kOwn, engine::HttpResult::Failure("could not connect"));
    IMGLoader& loader = Loader(true);
    loader.LoadIMG(kOwn, true);
    EXPECT_EQ(Sprite(), IMGLoader::OfflinePicturePath());
    Deliver();
    EXPECT_EQ(Sprite(), IMGLoader::OfflinePicturePath());
    EXPECT_FALSE(loader.isLoaded);
    EXPECT_EQ(ReadText(IMGLoader::OfflinePicturePath()), Picture1x1(10));
}

TEST_F(IMGLoaderTest, OpponentPictureNeverBecomesThePlayersOfflinePicture) {
    WriteText(IMGLoader::OfflinePicturePath(), Picture1x1(10));
    http_.RespondOk(kOpponent, Picture1x1(99));
    IMGLoader& opponent = Loader(false);
    opponent.LoadIMG(kOpponent, false);
    Deliver();
    // A picture that is not the player's own is filed under its address, apart from the single
    // file for the player's picture.
    EXPECT_EQ(Sprite(), IMGLoader::CachedPicturePath(kOpponent));
    EXPECT_EQ(ReadText(IMGLoader::CachedPicturePath(kOpponent)), Picture1x1(99));
    EXPECT_EQ(ReadText(IMGLoader::OfflinePicturePath()), Picture1x1(10));

    // The player's own slot, offline, still shows the player's copy.
    IMGLoader& own = Loader(true);
    // No answer is set for this address and no frame passes, so the sprite can only come from the
    // kept copy.
    own.LoadIMG(kOwn, true);
    EXPECT_EQ(Sprite(), IMGLoader::OfflinePicturePath());
}

TEST_F(IMGLoaderTest, OtherPicturesOfflineShowTheirCopyByAddress) {
    http_.RespondOk(kOpponent, Picture1x1(99));
    Loader(false).LoadIMG(kOpponent, false);
    Deliver();
    http_.Respond(kOpponent, engine::HttpResult::Failure("offline"));
    // Cleared so that the sprite left by the first download cannot satisfy the check below.
    icon_->image->sprite = "";
    Loader(false).LoadIMG(kOpponent, true);
    EXPECT_EQ(Sprite(), IMGLoader::CachedPicturePath(kOpponent));
    // An address never downloaded has no copy, so the default picture from SetUp shows.
    Loader(false).LoadIMG("https://pictures.example/never-seen.png", true);
    EXPECT_EQ(Sprite(), "Useravtar/7");
}

TEST_F(IMGLoaderTest, ImageDestroyedBeforeThePictureArrivesIsLeftAlone) {
    http_.RespondOk(kOwn, Picture1x1(200));
    IMGLoader& loader = Loader(true);
    loader.LoadIMG(kOwn, false);
    icon_->Destroy();
    // The node is gone, so the fixture's pointer is dropped too. Sprite() would dereference it and
    // must not be called from here on.
    icon_ = nullptr;
    engine::log::Capture log;
    Deliver();
    EXPECT_EQ(loader.icon(), nullptr);
    EXPECT_FALSE(loader.isLoaded);
    EXPECT_TRUE(log.Contains("arrived after its image was destroyed"));
    // The download itself succeeded, yet nothing is saved once the image is gone.
    EXPECT_FALSE(Exists(IMGLoader::OfflinePicturePath()));
}

TEST_F(IMGLoaderTest, LoaderDestroyedBeforeThePictureArrivesGetsNothing) {
    http_.RespondOk(kOwn, Picture1x1(200));
    Loader(true).LoadIMG(kOwn, false);
    // Destroyed while the load is still running. The answer must neither touch the icon, which
    // still exists, nor write a file.
    loader_.reset();
    Deliver();
    EXPECT_EQ(Sprite(), "");
    EXPECT_FALSE(Exists(IMGLoader::OfflinePicturePath()));
}

TEST_F(IMGLoaderTest, DisabledLoaderIgnoresLoadsAndDropsRunningOnes) {
    http_.RespondOk(kOwn, Picture1x1(200));
    IMGLoader& loader = Loader(true);
    icon_->active = false;
    loader.LoadIMG(kOwn, true);
    EXPECT_TRUE(http_.requests().empty());
    EXPECT_EQ(Sprite(), "");

    icon_->active = true;
    loader.LoadIMG(kOwn, false);
    EXPECT_EQ(loader.runningLoads(), 1);
    // The request is already out, so this checks that its answer is dropped on arrival and no
    // longer counted as running.
    loader.SetEnabled(false);
    Deliver();
    EXPECT_EQ(Sprite(), "");
    EXPECT_FALSE(loader.isLoaded);
    EXPECT_EQ(loader.runningLoads(), 0);
}

TEST_F(IMGLoaderTest, UnreadablePictureIsLoggedAndTheBuiltInAvatarShows) {
    http_.RespondOk(kOpponent, "<html>not found</html>");
    IMGLoader& loader = Loader(false);
    // A value the loader would not choose itself, so the change to the built-in avatar is visible.
    icon_->image->sprite = "something-else";
    engine::log::Capture log;
    loader.LoadIMG(kOpponent, false);
    Deliver();
    EXPECT_TRUE(log.Contains("no readable picture"));
    EXPECT_EQ(Sprite(), "Useravtar/7");
    EXPECT_FALSE(Exists(IMGLoader::CachedPicturePath(kOpponent)));
}

// Here the slot already shows the kept copy, so the bad answer must change neither the sprite nor
// the file.
TEST_F(IMGLoaderTest, UnreadablePictureDoesNotHideARealOne) {
    WriteText(IMGLoader::OfflinePicturePath(), Picture1x1(10));
    http_.RespondOk(kOwn, "GIF89a....");
    Loader(true).LoadIMG(kOwn, true);
    Deliver();
    EXPECT_EQ(Sprite(), IMGLoader::OfflinePicturePath());
    EXPECT_EQ(ReadText(IMGLoader::OfflinePicturePath()), Picture1x1(10));
}

TEST_F(IMGLoaderTest, DamagedOfflineCopyShowsTheDefaultPicture) {
    WriteText(IMGLoader::OfflinePicturePath(), "\x89PNG broken");
    engine::log::Capture log;
    // The empty address rules out a download, so the kept file alone decides. Sprite and log are
    // checked without a frame passing, as LoadIMG reads the file right away.
    Loader(true).LoadIMG("", true);
    EXPECT_EQ(Sprite(), avatars::SpriteFor(avatars::Player()));
    EXPECT_TRUE(log.Contains("kept picture is unreadable"));
}

struct AddressCase {
    const char* url;
    const char* base;
    const char* requested;  // "" when nothing may be fetched
};

TEST_F(IMGLoaderTest, OnlyWebAddressesAreFetched) {
    const AddressCase cases[] = {
        {"https://a.example/p.png", "http://base.example/", "https://a.example/p.png"},
        {"http://127.0.0.1:8080/images/p.png", "http://base.example/",
         "http://127.0.0.1:8080/images/p.png"},
        {"images/user_avatar/3.png", "http://base.example/",
         "http://base.example/images/user_avatar/3.png"},
        {"images/user_avatar/3.png", "", ""},
        {"file:///etc/passwd", "", ""},
        {"", "", ""},
    };
    for (const AddressCase& c : cases) {
        // A client per case, so the recorded requests belong to this address alone.
        engine::FakeHttp fresh;
        engine::Http::SetCurrent(&fresh);
        std::string base = c.base;
        SessionConstants::pictureBaseAddress = [base] { return base; };
        Loader(false).LoadIMG(c.url, false);
        if (*c.requested)
            EXPECT_EQ(fresh.requests(), std::vector<std::string>{c.requested}) << c.url;
        else
            EXPECT_TRUE(fresh.requests().empty()) << c.url;
        // The load is still running and the client dies at the end of this pass, so the loader has
        // to go first.
        loader_.reset();
    }
    SessionConstants::pictureBaseAddress = nullptr;
    // The last case's client no longer exists, so the global slot must be pointed back at the
    // fixture's.
    engine::Http::SetCurrent(&http_);
}

TEST_F(IMGLoaderTest, PictureAboveTheSizeCapFails) {
    // One byte over the cap, the smallest size that must be refused. The slot keeps the sprite it
    // had.
    std::string big(IMGLoader::kMaxPictureBytes + 1, 'x');
    http_.RespondOk(kOpponent, big);
    IMGLoader& loader = Loader(false);
    icon_->image->sprite = "Useravtar/3";
    loader.LoadIMG(kOpponent, false);
    Deliver();
    EXPECT_EQ(Sprite(), "Useravtar/3");
    EXPECT_FALSE(loader.isLoaded);
}

TEST_F(IMGLoaderTest, ProfilePictureBecomesThePlayersPicture) {
    http_.RespondOk(kOwn, Picture1x1(1));
    Picture told;
    IMGLoader::onProfilePicture = [&told](const Picture& p) { told = p; };
    IMGLoader& loader = Loader(true);
    loader.tag = "ProfilePic";
    loader.LoadIMG(kOwn, false);
    Deliver();
    // The player's record refers to the saved file, not to the web address, and the callback
    // receives that same picture.
    EXPECT_EQ(gs_->userInfo.PP.key, IMGLoader::OfflinePicturePath());
    EXPECT_EQ(told, gs_->userInfo.PP);
}

TEST_F(IMGLoaderTest, PreloaderTurnsWhileShownAndGivenPicturesHideIt) {
    IMGLoader& loader = Loader(false);
    loader.ShowPreLoader(true);
    clock_.Frames(3);
    // Three frames turn it to -6, that is -2 a frame.
    EXPECT_FLOAT_EQ(preloader_->rotation, -6);
    loader.LoadIMG(Picture{"Useravtar/12"});
    EXPECT_FALSE(preloader_->active);
    EXPECT_EQ(Sprite(), "Useravtar/12");
    clock_.Frames(3);
    // Three more frames would have reached -12, so the unchanged angle shows that the turning
    // stopped.
    EXPECT_FLOAT_EQ(preloader_->rotation, -6);
}

TEST_F(IMGLoaderTest, TwoLoadsOnOneSlotTheLaterFinishWins) {
    http_.RespondOk(kOwn, Picture1x1(1));
    http_.RespondOk(kOpponent, Picture1x1(2));
    IMGLoader& loader = Loader(false);
    // Neither load cancels the other. Each saves under its own address, so the final sprite tells
    // which one finished last.
    loader.LoadIMG(kOwn, false);
    loader.LoadIMG(kOpponent, false);
    EXPECT_EQ(loader.runningLoads(), 2);
    Deliver();
    EXPECT_EQ(Sprite(), IMGLoader::CachedPicturePath(kOpponent));
    EXPECT_EQ(loader.runningLoads(), 0);
}

}  // namespace
