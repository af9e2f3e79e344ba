#pragma once
// In-app purchases through the store that installed the game. Calls return at
// once; outcomes arrive later on the main thread as listener events, only while
// the listener's owner lives. The desktop has no store: it reports billing as
// not supported and fails every request, cleanly.

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/services/MainThread.h"

namespace engine {

struct BillingPurchase {
    std::string sku;
    std::string receipt;
    std::string orderId;
    std::string signedData;  // the store's signed JSON text
    std::string signature;
};

struct BillingOptions {
    std::string googlePlayKey;  // Base64 public key of the game's Play account
    bool checkInventoryAtStart = false;
    bool verifyPurchases = true;
};

// Every hook does nothing unless overridden.
class BillingListener {
  public:
    virtual ~BillingListener() = default;
    virtual void OnBillingSupported() {}
    virtual void OnBillingNotSupported(const std::string& /*error*/) {}
    virtual void OnInventoryQuerySucceeded() {}
    virtual void OnInventoryQueryFailed(const std::string& /*error*/) {}
    virtual void OnPurchaseSucceeded(const BillingPurchase& /*purchase*/) {}
    virtual void OnPurchaseFailed(const std::string& /*error*/) {}
    virtual void OnConsumeSucceeded(const BillingPurchase& /*purchase*/) {}
    virtual void OnConsumeFailed(const std::string& /*error*/) {}
    virtual void OnTransactionRestored(const std::string& /*sku*/) {}
    virtual void OnRestoreSucceeded() {}
    virtual void OnRestoreFailed(const std::string& /*error*/) {}
};

class BillingClient {
  public:
    virtual ~BillingClient() = default;

    // Events go to `listener` while `owner` lives; nullptr stops them.
    void SetListener(BillingListener* listener, Life owner) {
        listener_ = listener;
        listenerLife_ = std::move(owner);
    }

    virtual void MapSku(const std::string& sku, const std::string& storeProductId) = 0;
    virtual void Init(const BillingOptions& options) = 0;
    virtual void QueryInventory(const std::vector<std::string>& skus) = 0;
    virtual void Purchase(const std::string& sku, const std::string& developerPayload) = 0;
    virtual void Consume(const BillingPurchase& purchase) = 0;

    // The process's client (set by the app or a test), or nullptr.
    static BillingClient* Current();
    static void SetCurrent(BillingClient* client);

  protected:
    BillingListener* listener() const { return Alive(listenerLife_) ? listener_ : nullptr; }
    Life listenerLife() const { return listenerLife_; }

  private:
    BillingListener* listener_ = nullptr;
    Life listenerLife_;
};

// The desktop: no store. Init reports "not supported", every request fails.
class UnavailableBilling : public BillingClient {
  public:
    explicit UnavailableBilling(PostFunction post = &PostToMainThread) : post_(std::move(post)) {}

    void MapSku(const std::string&, const std::string&) override {}
    void Init(const BillingOptions& options) override;
    void QueryInventory(const std::vector<std::string>& skus) override;
    void Purchase(const std::string& sku, const std::string& developerPayload) override;
    void Consume(const BillingPurchase& purchase) override;

    static constexpr const char* kNotAvailable = "in-app billing is not available on this device";

  private:
    template <class Event>
    void Later(Event event);
    PostFunction post_;
};

// Records calls; tests raise the events through listener() (tests).
class FakeBilling : public BillingClient {
  public:
    void MapSku(const std::string& sku, const std::string& id) override {
        mapped.push_back(sku + "=" + id);
    }
    void Init(const BillingOptions& options) override { initialised.push_back(options); }
    void QueryInventory(const std::vector<std::string>& skus) override { queried.push_back(skus); }
    void Purchase(const std::string& sku, const std::string&) override { purchases.push_back(sku); }
    void Consume(const BillingPurchase& purchase) override { consumed.push_back(purchase); }

    using BillingClient::listener;

    std::vector<std::string> mapped;
    std::vector<BillingOptions> initialised;
    std::vector<std::vector<std::string>> queried;
    std::vector<std::string> purchases;
    std::vector<BillingPurchase> consumed;
};

}  // namespace engine
