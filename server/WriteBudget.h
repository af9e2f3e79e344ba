#pragma once
// The write budget of a running server (see the class comment).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace server {

// Bytes of frames waiting to be written, over every connection and for each
// one. Connections run on several I/O threads: a frame is admitted with atomics
// alone while both bounds hold. Only a frame that would pass the total locks the
// registry: the connections holding the most unsent bytes are closed, largest
// first, until it fits (the asking connection is among them when it holds the
// most). A connection closed for the total stops counting at that moment and is
// admitted nothing more; its own strand drops what it holds right after.
class WriteBudget {
  public:
    struct Account {
        // Unsent bytes; kClosed is set once the connection was closed for the
        // total or has left, and from then on nothing of it counts.
        std::atomic<std::uint64_t> held{0};
        // Posts the close to the connection's strand (any thread, registry locked).
        std::function<void()> close;
    };
    enum class Admission { Admitted, OverOwnBound, ClosedForTotal };

    WriteBudget(std::uint64_t total, std::uint64_t perConnection)
        : total_(total), perConnection_(perConnection) {}

    void Join(Account& account, std::function<void()> close) {
        std::lock_guard lock(mutex_);
        account.close = std::move(close);
        accounts_.push_back(&account);
    }
    // Gives back whatever the account still holds; it is never called again.
    void Leave(Account& account) {
        {
            std::lock_guard lock(mutex_);
            accounts_.erase(std::remove(accounts_.begin(), accounts_.end(), &account),
                            accounts_.end());
        }
        Uncount(account);
    }

    // Called on the account's own strand before a frame is queued. Anything but
    // Admitted means the connection is to be closed and the frame dropped.
    Admission Admit(Account& account, std::uint64_t bytes) {
        for (;;) {
            std::uint64_t held = account.held.load();
            if (held & kClosed) return Admission::ClosedForTotal;
            // Above the total too: closing others could not make room for it.
            if (held + bytes > std::min(perConnection_, total_)) {
                overOwnBound_.fetch_add(1);
                return Admission::OverOwnBound;
            }
            if (TakeFromTotal(bytes)) {
                // Fails only when another thread has just closed this account.
                if (account.held.compare_exchange_strong(held, held + bytes))
                    return Admission::Admitted;
                pending_.fetch_sub(bytes);
            } else if (!MakeRoom(account, bytes)) {
                return Admission::ClosedForTotal;
            }
        }
    }
    void Release(Account& account, std::uint64_t bytes) {
        std::uint64_t held = account.held.load();
        do {
            if (held & kClosed) return;  // already uncounted when it was closed
        } while (!account.held.compare_exchange_weak(held, held - bytes));
        pending_.fetch_sub(bytes);
    }

    std::uint64_t Pending() const { return pending_.load(); }
    std::uint64_t Peak() const { return peak_.load(); }
    std::uint64_t ClosedOverOwnBound() const { return overOwnBound_.load(); }
    std::uint64_t ClosedOverTotal() const { return overTotal_.load(); }

  private:
    static constexpr std::uint64_t kClosed = std::uint64_t{1} << 63;

    bool TakeFromTotal(std::uint64_t bytes) {
        std::uint64_t now = pending_.load();
        do {
            if (now + bytes > total_) return false;
        } while (!pending_.compare_exchange_weak(now, now + bytes));
        std::uint64_t peak = peak_.load();
        while (now + bytes > peak && !peak_.compare_exchange_weak(peak, now + bytes)) {
        }
        return true;
    }
    // Marks the account closed and takes what it held off the total; false
    // when it was closed already.
    bool Uncount(Account& account) {
        std::uint64_t held = account.held.fetch_or(kClosed);
        if (held & kClosed) return false;
        pending_.fetch_sub(held);
        return true;
    }
    // Closes the biggest holders until `bytes` more fit. False when the asking
    // account was the one closed.
    bool MakeRoom(Account& asking, std::uint64_t bytes) {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::uint64_t, Account*>> holders;
        for (Account* account : accounts_) {
            std::uint64_t held = account->held.load();
            // Closing one that holds nothing frees nothing; the asking one is
            // a candidate whatever it holds, so that this ends.
            if (!(held & kClosed) && (held > 0 || account == &asking))
                holders.emplace_back(held, account);
        }
        std::sort(holders.begin(), holders.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [held, account] : holders) {
            if (pending_.load() + bytes <= total_) return true;
            if (!Uncount(*account)) continue;
            overTotal_.fetch_add(1);
            if (account == &asking) return false;
            account->close();
        }
        // Every holder was tried: the asking account was among them, closed
        // before or just now; Admit sees which.
        return true;
    }

    const std::uint64_t total_;
    const std::uint64_t perConnection_;
    std::atomic<std::uint64_t> pending_{0};
    std::atomic<std::uint64_t> peak_{0};
    std::atomic<std::uint64_t> overOwnBound_{0};
    std::atomic<std::uint64_t> overTotal_{0};
    std::mutex mutex_;
    std::vector<Account*> accounts_;
};

}  // namespace server
