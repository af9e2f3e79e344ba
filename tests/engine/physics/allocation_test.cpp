// Once the world's buffers have grown, a step allocates nothing: not in
// flight, not on a bounce, not while delivering callbacks.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestCourt.h"

namespace {
// Constant initialisation makes the counter usable even by allocations that run during other
// static initialisation.
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global operator new for the whole test binary. The default array and nothrow forms
// forward here too, so container growth is counted; direct malloc calls are not.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would look like exhaustion, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// Compilers may pick the sized form, so it has to release malloc memory in the same way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine::physics {
namespace {

TEST(Allocation, StepsOfARallyAllocateNothing) {
    testing::Court court;
    BodyId ball = court.world.AddSphere(testing::Ball({7, 2.1f, 0}, {-12, 2.5f, 0.3f}));
    Object owner;
    int enters = 0, stays = 0, exits = 0;
    court.world.body(ball)->SetCollisionCallbacks(
        owner, {.onCollisionEnter = [&](const Collision& c) { enters += int(c.contacts.size()); },
                .onCollisionStay = [&](const Collision&) { ++stays; },
                .onCollisionExit = [&](const Collision&) { ++exits; }});
    for (int i = 0; i < 100; ++i) court.world.Step(testing::kStep);  // grow the buffers

    // The baseline comes after registration and warm-up, so the allocations those make do not
    // count.
    long before = allocations.load();
    for (int stroke = 0; stroke < 5; ++stroke) {
        // Each stroke reuses the same body, because adding a new one could allocate by itself.
        court.world.body(ball)->SetPosition({7, 2.1f, 0});
        court.world.body(ball)->SetVelocity({-12, 2.5f, 0.3f});
        for (int i = 0; i < 100; ++i) court.world.Step(testing::kStep);
    }
    auto hit = court.world.Raycast({3, 10, 0}, {0, -1, 0});
    // The counter is read before the remaining checks, so nothing they allocate can reach the
    // difference.
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(enters, 5) << "the strokes did bounce";
    EXPECT_GT(exits, 5);
    EXPECT_TRUE(hit);
}

}  // namespace
}  // namespace engine::physics
