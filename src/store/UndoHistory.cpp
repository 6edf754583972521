/*
 * Keeps done and undone steps in two stacks, newest at the back, and moves a command across when
 * it is undone or redone. bytes_ is the sum over both stacks: a move leaves it alone, a drop
 * subtracts the command's size, so bytes() must not change while a command is held.
 */
#include "store/UndoHistory.h"

namespace gz {

namespace {

class FunctionCommand : public UndoCommand {
public:
    FunctionCommand(std::function<bool()> undo, std::function<bool()> redo, size_t bytes)
        : undo_(std::move(undo)), redo_(std::move(redo)), bytes_(bytes) {}
    // An empty function counts as a target that is gone: the result is false and the history drops
    // the step.
    bool undo() override { return undo_ && undo_(); }
    bool redo() override { return redo_ && redo_(); }
    size_t bytes() const override { return bytes_; }

private:
    std::function<bool()> undo_, redo_;
    size_t bytes_;
};

}  // namespace

void UndoHistory::record(std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    for (auto& c : undone_) bytes_ -= c->bytes();
    undone_.clear();
    bytes_ += command->bytes();
    done_.push_back(std::move(command));
    trim();
    ++revision_;
}

void UndoHistory::record(std::function<bool()> undo, std::function<bool()> redo, size_t bytes) {
    record(std::make_unique<FunctionCommand>(std::move(undo), std::move(redo), bytes));
}

void UndoHistory::trim() {
    // The newest step stays even when it alone exceeds kMaxBytes. With 101 small steps the oldest
    // one goes. record() has emptied undone_ by now, so bytes_ covers done_ alone.
    while (done_.size() > 1 && (done_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
        bytes_ -= done_.front()->bytes();
        done_.pop_front();
    }
}

bool UndoHistory::undo() {
    // A step whose target is gone is dropped, and the one before it is tried.
    while (!done_.empty()) {
        std::unique_ptr<UndoCommand> c = std::move(done_.back());
        done_.pop_back();
        if (c->undo()) {
            undone_.push_back(std::move(c));
            ++revision_;
            return true;
        }
        bytes_ -= c->bytes();
    }
    // Steps may have been dropped on the way here, so the revision moves and buttons notice that
    // nothing is left.
    ++revision_;
    return false;
}

bool UndoHistory::redo() {
    while (!undone_.empty()) {
        std::unique_ptr<UndoCommand> c = std::move(undone_.back());
        undone_.pop_back();
        if (c->redo()) {
            done_.push_back(std::move(c));
            ++revision_;
            return true;
        }
        bytes_ -= c->bytes();
        // What came after a lost step cannot be redone over it.
        for (auto& later : undone_) bytes_ -= later->bytes();
        // Emptying the stack also ends the loop: unlike undo(), a failed redo tries no other step.
        undone_.clear();
    }
    ++revision_;
    return false;
}

void UndoHistory::clear() {
    done_.clear();
    undone_.clear();
    bytes_ = 0;
    ++revision_;
}

}  // namespace gz
