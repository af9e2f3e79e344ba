// The list cell waiting for the answer to its action is bound to its lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Log.h"

namespace {

// Checks that an answer reaches the cell last given to Set, and that OnSuccess returns whether a
// live cell took it. FakeCell has both bases a waiting cell needs, engine::Object for its lifetime
// and IActionResponse for the text, which is why the tests pass it to Set twice.
class FakeCell : public engine::Object, public IActionResponse {
  public:
    void OnSuccess(const std::string& text) override { answers.push_back(text); }
    std::vector<std::string> answers;
};

class CellAction : public CoreFixture {};

TEST_F(CellAction, TheWaitingCellGetsTheAnswer) {
    GS gs;
    FakeCell cell;
    EXPECT_FALSE(gs.CellActionHandler.OnSuccess("ignored"));
    gs.CellActionHandler.Set(cell, cell);
    EXPECT_TRUE(gs.CellActionHandler.IsSet());
    EXPECT_TRUE(gs.CellActionHandler.OnSuccess("{\"en\":\"ACBUYR\",\"update\":\"true\"}"));
    EXPECT_EQ(cell.answers, (std::vector<std::string>{"{\"en\":\"ACBUYR\",\"update\":\"true\"}"}));
}

TEST_F(CellAction, ADestroyedRowsAnswerIsDropped) {
    GS gs;
    auto cell = std::make_unique<FakeCell>();
    gs.CellActionHandler.Set(*cell, *cell);
    // The row dies while the handler is still set to it; from here IsSet must turn false by
    // itself, with no call to Clear.
    cell.reset();
    engine::log::Capture capture;
    EXPECT_FALSE(gs.CellActionHandler.IsSet());
    EXPECT_FALSE(gs.CellActionHandler.OnSuccess("late answer"));
    EXPECT_TRUE(capture.Contains("answer dropped"));
    EXPECT_FALSE(gs.CellActionHandler.OnSuccess("again"));
}

TEST_F(CellAction, TheCellMayHandOverFromInsideItsAnswer) {
    GS gs;
    FakeCell next;
    struct Forwarding : engine::Object, IActionResponse {
        GS* gs = nullptr;
        FakeCell* next = nullptr;
        int calls = 0;
        void OnSuccess(const std::string&) override {
            ++calls;
            gs->CellActionHandler.Set(*next, *next);
        }
    } first;
    first.gs = &gs;
    first.next = &next;
    gs.CellActionHandler.Set(first, first);
    // While "one" is delivered, first replaces itself with next. The new cell must survive the
    // return from that call, so "two" goes to next and first.calls stays 1.
    gs.CellActionHandler.OnSuccess("one");
    gs.CellActionHandler.OnSuccess("two");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(next.answers, (std::vector<std::string>{"two"}));
    gs.CellActionHandler.Clear();
    EXPECT_FALSE(gs.CellActionHandler.OnSuccess("three"));
}

}  // namespace
