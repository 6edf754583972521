#pragma once
// The project's undo history: small commands, each able to undo and redo one step a user took (a
// stroke, a framing gesture, an item edit). Screens record through the store so every screen shares
// one history and one pair of buttons and keys; a command keeps only what it needs to go back and
// forth (a stroke keeps the rectangle it touched, not the picture).
//
// The history belongs to one screen at a time (its `scope`, given by the screen's facade): a screen
// of another scope starting clears it, a screen without a scope (the sticker library, reached from
// the workspace) leaves it. Commands find what they change through references that read none once
// it is gone; such a command does nothing and is dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace gz {

class UndoCommand {
public:
    virtual ~UndoCommand() = default;
    // False when what it changes is gone.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // Memory held, for the history's bound.
    virtual size_t bytes() const { return 0; }
};

class UndoHistory {
public:
    static constexpr size_t kMaxSteps = 100;
    static constexpr size_t kMaxBytes = size_t(96) << 20;

    std::string scope;

    // A new step: the steps undone before it can no longer be redone. The oldest steps go when the
    // history grows past either bound.
    void record(std::unique_ptr<UndoCommand> command);
    // A step made of two functions (each returns false when its target is gone).
    void record(std::function<bool()> undo, std::function<bool()> redo, size_t bytes = 0);
    bool undo();
    bool redo();
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    void clear();
    size_t steps() const { return done_.size(); }
    size_t bytes() const { return bytes_; }
    // Changes with every record, undo, redo and clear, so buttons can follow it cheaply.
    uint64_t revision() const { return revision_; }

private:
    void trim();
    std::deque<std::unique_ptr<UndoCommand>> done_;
    std::deque<std::unique_ptr<UndoCommand>> undone_;
    size_t bytes_ = 0;
    uint64_t revision_ = 0;
};

}  // namespace gz
