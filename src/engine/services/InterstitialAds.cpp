/*
 * Supplies two ad networks behind one interface, plus an unowned pointer to the network in use.
 * Ads of the first answer Load with a failure posted through the network's PostFunction. The
 * second lists its living ads so that a test can drive each one through load, show and close, and
 * raises the events directly inside those calls.
 */
#include "engine/services/InterstitialAds.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {

AdNetwork* current = nullptr;

// An ad that never loads: each Load reports the failure on the main thread.
class UnavailableAd : public InterstitialAd {
  public:
    UnavailableAd(PostFunction post, InterstitialListener* listener, Life owner)
        : post_(std::move(post)), listener_(listener), owner_(std::move(owner)) {}

    void Load() override {
        if (!listener_) return;
        // Captures copies of the listener and owner, not the ad, so the posted work can still run
        // after the ad is destroyed. The owner is checked when the work runs, not when it is
        // queued.
        post_([listener = listener_, owner = owner_]() {
            if (Alive(owner)) listener->OnAdFailedToLoad(UnavailableAdNetwork::kNotAvailable);
        });
    }
    bool IsLoaded() const override { return false; }
    void Show() override { log::Info("Ads: nothing to show on this device"); }

  private:
    PostFunction post_;
    InterstitialListener* listener_;
    Life owner_;
};

}  // namespace

AdNetwork* AdNetwork::Current() {
    return current;
}
void AdNetwork::SetCurrent(AdNetwork* network) {
    current = network;
}

std::unique_ptr<InterstitialAd> UnavailableAdNetwork::CreateInterstitial(
    const std::string& adUnitId, InterstitialListener* listener, Life owner) {
    if (adUnitId.empty()) log::Warning("Ads: no ad unit id set");
    return std::make_unique<UnavailableAd>(post_, listener, std::move(owner));
}

std::unique_ptr<InterstitialAd> FakeAdNetwork::CreateInterstitial(const std::string& adUnitId,
                                                                  InterstitialListener* listener,
                                                                  Life owner) {
    auto ad = std::make_unique<Ad>(*this, adUnitId, listener, std::move(owner));
    ads_.push_back(ad.get());
    return ad;
}

FakeAdNetwork::Ad::~Ad() {
    auto& ads = network_.ads_;
    // The list holds raw pointers, so an ad must leave it as it dies.
    ads.erase(std::remove(ads.begin(), ads.end(), this), ads.end());
    ++network_.destroyed;
}

void FakeAdNetwork::Ad::Show() {
    if (!loaded) return;
    ++shows;
    loaded = false;  // an ad shows once
    if (auto* l = target()) l->OnAdOpening();
}

void FakeAdNetwork::Ad::FinishLoading(bool ok, const std::string& message) {
    // Set before the event, so a listener may call Show from inside OnAdLoaded.
    loaded = ok;
    if (auto* l = target()) ok ? l->OnAdLoaded() : l->OnAdFailedToLoad(message);
}

void FakeAdNetwork::Ad::Close() {
    if (auto* l = target()) l->OnAdClosed();
}

}  // namespace engine
