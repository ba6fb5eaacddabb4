/*
 * Exercises the undo history, a list of commands with a cursor on the last one done: Undo moves
 * the cursor back, Redo moves it forward, and a newly recorded command drops whatever lay after
 * it. The test commands write their calls and their deletion into a log owned by the fixture, so
 * the order of events can be checked along with the results. A recorded command belongs to the
 * history, which deletes it; one that failed or was not to be recorded stays with the test. The
 * later tests cover the menu texts that follow the cursor and the modified flag of
 * CWorkspaceHistory.
 */
#include "history/edit_history.h"
#include "history/workspace_history.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Command that writes every call into a shared log ("A.execute", "A.undo", ..., "A.deleted") and
// whose results can be scripted.
class LoggedCommand : public CEditCommand
{
public:
    // The base is initialised before the members, so it is given the name before the move empties
    // it.
    LoggedCommand(std::string name, std::vector<std::string>* log, int32_t undoable = 1)
        : CEditCommand(undoable, name), m_label(std::move(name)), m_log(log)
    {
    }
    // Deletion is logged too, so the log has to outlive every command that points to it.
    ~LoggedCommand() override { Note("deleted"); }

    // The comma operator logs the call first and then returns the scripted result, as in Undo and
    // Redo below.
    int32_t Execute() override { return Note("execute"), executeResult; }
    int32_t Undo() override { return Note("undo"), undoResult; }
    int32_t Redo() override { return Note("redo"), redoResult; }
    void ReleaseUndoData() override { Note("release"); }

    // Results are read at the time of the call, so a test can change them on a command the history
    // already holds. Zero stands for failure.
    int32_t executeResult = 1;
    int32_t undoResult = 1;
    int32_t redoResult = 1;

private:
    void Note(const char* what) { m_log->push_back(m_label + "." + what); }
    std::string m_label;
    std::vector<std::string>* m_log;
};

// Execute only; Redo falls back to it.
class PlainCommand : public CEditCommand
{
public:
    explicit PlainCommand(int* executed) : CEditCommand(1, ""), m_executed(executed) {}
    // The running count is never zero here, so it also serves as a success result.
    int32_t Execute() override { return ++*m_executed; }
    int32_t Undo() override { return 1; }

private:
    int* m_executed;
};

struct MenuItem
{
    int32_t id;
    std::string text;
    bool enabled;
    bool operator==(const MenuItem&) const = default;
};

class RecordingMenu : public CEditMenuTarget
{
public:
    void SetMenuItem(int32_t commandId, const std::string& text, bool enabled) override
    {
        // Items pile up until a test clears them; each refresh adds the undo item and then the
        // redo item.
        items.push_back({commandId, text, enabled});
    }
    std::vector<MenuItem> items;
};

class EditHistoryTest : public ::testing::Test
{
protected:
    // The command is owned by nobody until Do records it; a test that has it refused or run
    // unrecorded must delete it.
    LoggedCommand* Cmd(const std::string& name, int32_t undoable = 1) { return new LoggedCommand(name, &log, undoable); }

    // Names of the commands in the history, oldest first, with the cursor command in brackets.
    static std::string Layout(const CEditHistory& history)
    {
        // "[A]B" means that A is done and B waits for redo. No brackets at all mean that there is
        // no cursor, as when everything has been undone.
        std::string out;
        for (int32_t i = 0; i < history.Count(); ++i) {
            CEditCommand* command = history.CommandAt(i);
            std::string name = command->GetName();
            out += command == history.CursorCommand() ? "[" + name + "]" : name;
        }
        return out;
    }

    // As a fixture member it is destroyed after the histories local to a test, whose commands
    // still log their deletion.
    std::vector<std::string> log;
};

TEST_F(EditHistoryTest, UndoThenDoDropsTheRedoBranch)
{
    CEditHistory history(100);
    ASSERT_EQ(history.Do(Cmd("A"), 1), 1);
    ASSERT_EQ(history.Do(Cmd("B"), 1), 1);
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Do(Cmd("C"), 1), 1);
    EXPECT_EQ(Layout(history), "A[C]");
    EXPECT_EQ(history.CanRedo(), 0);
    // B is deleted only after C has executed, so a command that fails can leave the redo branch
    // intact.
    EXPECT_EQ(log, (std::vector<std::string>{"A.execute", "B.execute", "B.undo", "C.execute", "B.deleted"}));
}

TEST_F(EditHistoryTest, UndoAllThenDoEmptiesTheList)
{
    CEditHistory history(100);
    history.Do(Cmd("A"), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(history.CanUndo(), 0);
    EXPECT_EQ(history.CanRedo(), 1);
    // With everything undone the cursor is gone, but A stays in the list for redo.
    EXPECT_EQ(Layout(history), "A");
    history.Do(Cmd("B"), 1);
    EXPECT_EQ(Layout(history), "[B]");
    EXPECT_EQ(log.back(), "A.deleted");
}

TEST_F(EditHistoryTest, RedoGoesThroughRedoAndMovesTheCursor)
{
    CEditHistory history(100);
    history.Do(Cmd("A"), 1);
    history.Do(Cmd("B"), 1);
    history.Undo();
    history.Undo();
    log.clear();
    ASSERT_EQ(history.Redo(), 1); // without a cursor the head is next
    EXPECT_EQ(Layout(history), "[A]B");
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(Layout(history), "A[B]");
    EXPECT_EQ(history.Redo(), 0); // cursor at the tail
    EXPECT_EQ(Layout(history), "A[B]");
    // No "execute" appears, so Redo called the commands' own Redo.
    EXPECT_EQ(log, (std::vector<std::string>{"A.redo", "B.redo"}));

    int executed = 0;
    auto plain = new PlainCommand(&executed);
    history.Do(plain, 1);
    history.Undo();
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(executed, 2); // the default Redo executes again
}

TEST_F(EditHistoryTest, FailuresLeaveListAndCursor)
{
    CEditHistory history(100);
    history.Do(Cmd("A"), 1);
    auto b = Cmd("B");
    history.Do(b, 1);

    // The history owns B by now, but the pointer stays good for scripting because B is never
    // dropped in this test.
    b->undoResult = 0;
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(Layout(history), "A[B]");

    b->undoResult = 1;
    history.Undo();
    b->redoResult = 0;
    EXPECT_EQ(history.Redo(), 0);
    EXPECT_EQ(Layout(history), "[A]B");

    auto failing = Cmd("F");
    failing->executeResult = 0;
    EXPECT_EQ(history.Do(failing, 1), 0);
    EXPECT_EQ(Layout(history), "[A]B"); // redo branch kept: nothing was recorded
    delete failing;                     // still the caller's
}

TEST_F(EditHistoryTest, UnrecordedCommandStaysWithTheCaller)
{
    CEditHistory history(100);
    auto a = Cmd("A");
    a->executeResult = 7;
    // A second argument of 0 runs the command without recording it, and the result of Execute,
    // here 7, is passed through unchanged.
    EXPECT_EQ(history.Do(a, 0), 7);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Do(nullptr, 1), 0);
    delete a;
    EXPECT_EQ(log, (std::vector<std::string>{"A.execute", "A.deleted"}));
}

TEST_F(EditHistoryTest, RecordingTheSameCommandTwiceIsRefused)
{
    CEditHistory history(100);
    auto a = Cmd("A");
    history.Do(a, 1);
    // A command listed twice would be deleted twice when the history goes.
    EXPECT_EQ(history.Do(a, 1), 0);
    EXPECT_EQ(history.Count(), 1);
}

TEST_F(EditHistoryTest, CapacityDropsTheOldestCommand)
{
    CEditHistory history(100);
    // Commands "0" to "100" are one more than fit, so recording the last one pushes out "0" and
    // leaves "1" at the head.
    for (int i = 0; i < 101; ++i) history.Do(Cmd(std::to_string(i)), 1);
    EXPECT_EQ(history.Count(), 100);
    EXPECT_EQ(history.CommandAt(0)->GetName(), "1");
    EXPECT_EQ(log.back(), "0.deleted");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(history.Undo(), 1) << i;
    EXPECT_EQ(history.CanUndo(), 0);
    EXPECT_EQ(history.Undo(), 0);
}

TEST_F(EditHistoryTest, FullListLosesItsOldestEvenWhenTheRedoBranchIsDropped)
{
    CEditHistory history(3);
    history.Do(Cmd("A"), 1);
    history.Do(Cmd("B"), 1);
    history.Do(Cmd("C"), 1);
    history.Undo();
    // The list is full with C undone. D costs it the oldest command, A, as well as the redo
    // branch, although dropping C alone would have made room; the result is B[D], not AB[D].
    history.Do(Cmd("D"), 1);
    EXPECT_EQ(Layout(history), "B[D]");

    CEditHistory single(3);
    single.Do(Cmd("X"), 1);
    single.Do(Cmd("Y"), 1);
    single.Do(Cmd("Z"), 1);
    single.Undo();
    single.Undo();
    single.Undo(); // every command undone: the head is dropped for room, the rest with the branch
    single.Do(Cmd("W"), 1);
    EXPECT_EQ(Layout(single), "[W]");
}

// Commands the history lets go of for good, while it keeps others, hear it first: the oldest one at
// capacity (done unless every command was undone) and those of a dropped redo branch (undone).
// Reset and RemoveAll let every command go and say nothing.
TEST_F(EditHistoryTest, DroppedCommandsHearWhetherTheyWereDone)
{
    class DropLoggedCommand : public LoggedCommand
    {
    public:
        using LoggedCommand::LoggedCommand;
        // Drops go to a list of their own, apart from the log of calls.
        void Dropped(bool done) override { m_drops->push_back(GetName() + (done ? " done" : " undone")); }
        std::vector<std::string>* m_drops = nullptr;
    };
    struct Case
    {
        const char* what;
        int32_t capacity;
        std::vector<std::string> steps; // "do X", "undo", "reset", "removeall"
        std::vector<std::string> drops;
    };
    // In the case that is full and partly undone, A, B and C fill the capacity of 3 and C is
    // undone. Doing D first drops A for room, which is still done, and then C with the redo
    // branch, which is undone; B and D remain.
    const Case cases[] = {
        {"nothing dropped below capacity", 3, {"do A", "do B", "do C"}, {}},
        {"the oldest at capacity", 3, {"do A", "do B", "do C", "do D"}, {"A done"}},
        {"the redo branch, oldest first", 5, {"do A", "do B", "do C", "undo", "undo", "do D"}, {"B undone", "C undone"}},
        {"every command undone", 5, {"do A", "do B", "undo", "undo", "do C"}, {"A undone", "B undone"}},
        {"full and partly undone", 3, {"do A", "do B", "do C", "undo", "do D"}, {"A done", "C undone"}},
        {"full and all undone: the head is undone too",
         3,
         {"do A", "do B", "do C", "undo", "undo", "undo", "do D"},
         {"A undone", "B undone", "C undone"}},
        {"reset says nothing", 3, {"do A", "do B", "undo", "reset"}, {}},
        {"remove all says nothing", 3, {"do A", "do B", "undo", "removeall"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the history so that it is destroyed after it, since the commands keep a
        // pointer to it.
        std::vector<std::string> drops;
        CEditHistory history(c.capacity);
        for (const std::string& step : c.steps) {
            // Searching backwards from position 0 can only match at the very beginning, so this
            // tests for the prefix. The name follows its three characters: "do A" gives "A".
            if (step.rfind("do ", 0) == 0) {
                auto* command = new DropLoggedCommand(step.substr(3), &log);
                // Must be set before Do, because a drop writes through this pointer.
                command->m_drops = &drops;
                ASSERT_EQ(history.Do(command, 1), 1);
            } else if (step == "undo") {
                ASSERT_EQ(history.Undo(), 1);
            } else if (step == "reset") {
                history.Reset();
            } else if (step == "removeall") {
                history.RemoveAll();
            }
        }
        EXPECT_EQ(drops, c.drops);
    }
}

TEST_F(EditHistoryTest, NonUndoableCommandBlocksUndo)
{
    CEditHistory history(100);
    history.Do(Cmd("A"), 1);
    history.Do(Cmd("N", 0), 1);
    // N is recorded but cannot be undone, and while the cursor is on it A cannot be reached
    // either. Undo gives 0 without calling the command at all.
    EXPECT_EQ(history.CanUndo(), 0);
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(Layout(history), "A[N]");
    EXPECT_EQ(std::count(log.begin(), log.end(), "N.undo"), 0);
}

TEST_F(EditHistoryTest, ResetReleasesUndoDataOldestFirstThenDeletes)
{
    CEditHistory history(100);
    history.Do(Cmd("A"), 1);
    history.Do(Cmd("B"), 1);
    history.Undo();
    log.clear();
    history.Reset();
    EXPECT_EQ(history.Count(), 0);
    // B is released although it was already undone, and both commands are released before the
    // first is deleted, so all of them still exist during the releases.
    EXPECT_EQ(log, (std::vector<std::string>{"A.release", "B.release", "A.deleted", "B.deleted"}));
    EXPECT_EQ(history.CanUndo(), 0);
    EXPECT_EQ(history.CanRedo(), 0);
}

TEST_F(EditHistoryTest, RemoveAllAndDestructionDeleteWithoutRelease)
{
    {
        CEditHistory history(100);
        history.Do(Cmd("A"), 1);
        history.Do(Cmd("B"), 1);
        // Cleared last in the block, so that the log shows only what the destructor does.
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"A.deleted", "B.deleted"}));
}

TEST_F(EditHistoryTest, MenuTextsFollowTheCursor)
{
    CEditHistory history(100);
    RecordingMenu menu;
    history.Do(Cmd("Paint"), 1); // no target yet: nothing to update
    history.SetMenuTarget(&menu);
    EXPECT_EQ(history.GetMenuTarget(), &menu);

    struct Step { const char* action; std::vector<MenuItem> expected; };
    // All steps act on the same history, so each expected menu depends on the steps before it and
    // their order matters.
    auto run = [&](const std::string& action) {
        if (action == "do Cut") history.Do(Cmd("Cut"), 1);
        if (action == "do unnamed") history.Do(Cmd(""), 1);
        if (action == "do locked") history.Do(Cmd("Locked", 0), 1);
        if (action == "undo") history.Undo();
        if (action == "reset") history.Reset();
    };
    // The undo item names the cursor command and the redo item the one after it. Undoing Cut puts
    // the cursor on Paint, hence "&Undo Paint" and "&Redo Cut". The unnamed command replaces both
    // and gives a bare "&Undo" that is still enabled, while the locked one is named but disabled.
    const Step steps[] = {
        {"do Cut", {{57643, "&Undo Cut", true}, {57644, "&Redo", false}}},
        {"undo", {{57643, "&Undo Paint", true}, {57644, "&Redo Cut", true}}},
        {"undo", {{57643, "&Undo", false}, {57644, "&Redo Paint", true}}},
        {"do unnamed", {{57643, "&Undo", true}, {57644, "&Redo", false}}},
        {"do locked", {{57643, "Can't &Undo Locked", false}, {57644, "&Redo", false}}},
        {"reset", {{57643, "&Undo", false}, {57644, "&Redo", false}}},
    };
    for (const Step& step : steps) {
        // Clearing first makes the comparison demand exactly one pair of updates for each step.
        menu.items.clear();
        run(step.action);
        EXPECT_EQ(menu.items, step.expected) << step.action;
    }
}

TEST_F(EditHistoryTest, UnnamedRedoAndCustomIds)
{
    CEditHistory history(100);
    RecordingMenu menu;
    history.SetMenuTarget(&menu, 1, 2);
    history.Do(Cmd(""), 1);
    history.Do(Cmd("Fill"), 1);
    history.Undo();
    history.Undo();
    history.Redo();
    const std::vector<MenuItem> expected = {{1, "&Undo", true}, {2, "&Redo Fill", true}};
    // Every earlier call added its own pair, so only the last two items describe the state after
    // the first Redo: the cursor on the unnamed command, with Fill next.
    EXPECT_EQ(std::vector<MenuItem>(menu.items.end() - 2, menu.items.end()), expected);
    history.Redo();
    EXPECT_EQ(menu.items.back(), (MenuItem{2, "&Redo", false}));
}

// Do marks the document whatever happens; Undo and Redo mark it whenever there was something to
// undo or redo (a command failing part way may already have changed the workspace).
TEST_F(EditHistoryTest, WorkspaceHistoryMarksTheDocumentOnDoUndoAndRedo)
{
    bool modified = false;
    CWorkspaceHistory history;
    EXPECT_EQ(history.Capacity(), 100);
    EXPECT_EQ(history.Do(Cmd("A"), 1), 1); // without a flag nothing is marked, and nothing breaks
    history.SetModifiedFlag(&modified);

    auto failing = Cmd("F");
    failing->executeResult = 0;
    history.Do(failing, 1);
    EXPECT_TRUE(modified); // marked even though Execute failed
    delete failing;

    modified = false;
    auto unrecorded = Cmd("U");
    history.Do(unrecorded, 0);
    EXPECT_TRUE(modified);
    delete unrecorded;

    struct Step
    {
        const char* what;
        int32_t (CWorkspaceHistory::*step)();
        bool marks;
    };
    // The history holds only A here, as F failed and U was not recorded. Each action therefore
    // works once and then finds nothing left, and that second call must leave the flag alone.
    const Step steps[] = {
        {"undo A", &CWorkspaceHistory::Undo, true},
        {"nothing left to undo", &CWorkspaceHistory::Undo, false},
        {"redo A", &CWorkspaceHistory::Redo, true},
        {"nothing left to redo", &CWorkspaceHistory::Redo, false},
    };
    for (const Step& s : steps) {
        modified = false;
        (history.*s.step)();
        EXPECT_EQ(modified, s.marks) << s.what;
    }
    // S executes and is recorded; only its undo fails. The flag is cleared after Do, which sets it
    // too.
    auto stuck = Cmd("S");
    stuck->undoResult = 0;
    ASSERT_EQ(history.Do(stuck, 1), 1);
    modified = false;
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_TRUE(modified) << "an undo that failed part way";
}

TEST_F(EditHistoryTest, ApplicationHistoryIsOneInstanceOfCapacity100)
{
    // This instance outlives the test, so a command recorded in it here would be left with a
    // pointer to a log that is gone.
    CWorkspaceHistory& history = GetWorkspaceHistory();
    EXPECT_EQ(&history, &GetWorkspaceHistory());
    EXPECT_EQ(history.Capacity(), 100);
}

} // namespace
