/*
 * Keeps the process's billing client and answers desktop billing requests with failure events.
 * Each answer goes through Later, which posts it instead of calling the listener directly.
 */
#include "engine/services/Billing.h"

#include "engine/Log.h"

namespace engine {
namespace {
// Not owned: whoever sets a client must clear it before destroying it.
BillingClient* current = nullptr;
}

BillingClient* BillingClient::Current() {
    return current;
}
void BillingClient::SetCurrent(BillingClient* client) {
    current = client;
}

// Runs `event(listener)` on the main thread, if the listener still lives then.
template <class Event>
void UnavailableBilling::Later(Event event) {
    BillingListener* target = listener();
    if (!target) return;
    // The listener is chosen now, so replacing it later does not redirect this event. The captured
    // life is tested before the raw pointer is used.
    post_([target, life = listenerLife(), event = std::move(event)]() {
        if (Alive(life)) event(*target);
    });
}

void UnavailableBilling::Init(const BillingOptions&) {
    log::Info(std::string("Billing: ") + kNotAvailable);
    Later([](BillingListener& l) { l.OnBillingNotSupported(kNotAvailable); });
}

void UnavailableBilling::QueryInventory(const std::vector<std::string>&) {
    Later([](BillingListener& l) { l.OnInventoryQueryFailed(kNotAvailable); });
}

void UnavailableBilling::Purchase(const std::string& sku, const std::string&) {
    log::Info("Billing: purchase of " + sku + " refused: " + kNotAvailable);
    Later([](BillingListener& l) { l.OnPurchaseFailed(kNotAvailable); });
}

void UnavailableBilling::Consume(const BillingPurchase&) {
    Later([](BillingListener& l) { l.OnConsumeFailed(kNotAvailable); });
}

}  // namespace engine
