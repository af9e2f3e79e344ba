#pragma once
// Full-screen (interstitial) ads. An ad network makes one ad object per ad unit;
// the ad loads in advance, is shown once, and tells its listener what happened,
// on the main thread while the listener's owner lives. The desktop has no ad
// network: every load fails cleanly with "not available".

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/services/MainThread.h"

namespace engine {

class InterstitialListener {
  public:
    virtual ~InterstitialListener() = default;
    virtual void OnAdLoaded() {}
    virtual void OnAdFailedToLoad(const std::string& /*message*/) {}
    virtual void OnAdOpening() {}
    virtual void OnAdClosed() {}
    virtual void OnAdLeftApplication() {}
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;  // destroying the ad ends it
    virtual void Load() = 0;              // with a default request
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;  // only a loaded ad shows
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                               InterstitialListener* listener,
                                                               Life owner) = 0;

    // The process's network (set by the app or a test), or nullptr.
    static AdNetwork* Current();
    static void SetCurrent(AdNetwork* network);
};

// The desktop: ads never load.
class UnavailableAdNetwork : public AdNetwork {
  public:
    explicit UnavailableAdNetwork(PostFunction post = &PostToMainThread) : post_(std::move(post)) {}
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                       InterstitialListener* listener,
                                                       Life owner) override;
    static constexpr const char* kNotAvailable = "ads are not available on this device";

  private:
    PostFunction post_;
};

// Ads the test loads, shows and closes by hand (tests).
class FakeAdNetwork : public AdNetwork {
  public:
    class Ad : public InterstitialAd {
      public:
        Ad(FakeAdNetwork& network, std::string unit, InterstitialListener* listener, Life owner)
            : unit(std::move(unit)),
              network_(network),
              listener_(listener),
              owner_(std::move(owner)) {}
        ~Ad() override;
        void Load() override { ++loads; }
        bool IsLoaded() const override { return loaded; }
        void Show() override;
        // Test controls: each raises the matching event.
        void FinishLoading(bool ok, const std::string& message = "");
        void Close();

        std::string unit;
        int loads = 0;
        int shows = 0;
        bool loaded = false;

      private:
        InterstitialListener* target() const { return Alive(owner_) ? listener_ : nullptr; }
        FakeAdNetwork& network_;
        InterstitialListener* listener_;
        Life owner_;
    };

    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                       InterstitialListener* listener,
                                                       Life owner) override;
    // The ads that exist now, oldest first. The network must outlive its ads.
    const std::vector<Ad*>& ads() const { return ads_; }
    int destroyed = 0;

  private:
    std::vector<Ad*> ads_;
};

}  // namespace engine
