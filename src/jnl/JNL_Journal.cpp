/*
 * Keeps undo actions in a stack and replays them from the back to reverse a transaction. A
 * database points at its current journal; an UndoJournal_t takes that place for its lifetime, then
 * hands clones of its actions to the journal it displaced. That enclosing journal must therefore
 * outlive it, and nested journals must end in reverse order.
 */
#include "jnl/JNL_Journal.h"

#include "glo/GLO_Exception.h"
#include "utl/UTL_Saver.h"

namespace journal {

void Database_t::Replay(Journal_t& journal)
{
    utl::Saver_t<Journal_t*> saver(replayJournal_, &journal);
    journal.UndoTransaction();
}

Journal_t::~Journal_t()
{
    try {
        Clear();
    } catch (...) {
    }
}

void Journal_t::Append(const Action_t& action)
{
    Append(std::unique_ptr<Action_t>(action.Clone()));
}

void Journal_t::Append(std::unique_ptr<Action_t> action)
{
    actions_.push_back(std::move(action));
    NotifyOwner();
}

void Journal_t::Clear()
{
    while (!actions_.empty()) {
        actions_.pop_back();
        NotifyOwner();
    }
}

void Journal_t::NotifyOwner()
{
    if (owner_ != nullptr) owner_->JournalChanged(*this);
}

bool Journal_t::IsTransactionOpen() const
{
    return !actions_.empty() && !actions_.back()->IsTransactionComplete();
}

void Journal_t::UndoTransaction()
{
    if (actions_.empty()) return;
    for (;;) {
        glo::Assert(!actions_.empty(), "JNL_Journal", __LINE__);
        std::unique_ptr<Action_t> action(actions_.back()->Clone());
        // Removed before Undo runs, so an action whose Undo throws is not tried again.
        actions_.pop_back();
        NotifyOwner();
        action->Undo();
        if (action->IsTransactionStart()) return;
    }
}

UndoJournal_t::UndoJournal_t(Database_t& database, JournalOwner_t* owner)
    : Journal_t(owner), database_(database), previous_(database.GetJournal())
{
    database_.SetJournal(this);
}

UndoJournal_t::~UndoJournal_t()
{
    database_.SetJournal(previous_);
    try {
        if (previous_ != nullptr && !actions_.empty()) {
            // Merging turns S a C S b C into S a C b C, with S for start and C for complete, so
            // one UndoTransaction on the enclosing journal reverses both edits.
            MergeTransactions();
            for (const auto& action : actions_) previous_->Append(*action);
        }
    } catch (...) {
    }
    try {
        Clear();
    } catch (...) {
    }
}

void UndoJournal_t::MergeTransactions()
{
    if (actions_.empty()) return;
    glo::Assert(actions_.front()->IsTransactionStart(), "JNL_Journal", __LINE__);
    std::vector<std::unique_ptr<Action_t>> kept;
    // Reserving first means no reallocation can throw halfway, with some pointers already moved
    // out of actions_.
    kept.reserve(actions_.size());
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i == 0 || !actions_[i]->IsTransactionStart()) kept.push_back(std::move(actions_[i]));
    actions_ = std::move(kept);
}

void UndoJournal_t::Rollback()
{
    if (!IsTransactionOpen()) return;
    // With no current journal, changes made by the undo find none to be recorded in. The restorer
    // reinstalls the old one even if Replay throws.
    JournalRestorer_t restorer(database_, nullptr);
    database_.Replay(*this);
}

JournalRestorer_t::JournalRestorer_t(Database_t& database, Journal_t* journal)
    : database_(database), saved_(database.GetJournal())
{
    database_.SetJournal(journal);
}

JournalRestorer_t::~JournalRestorer_t()
{
    database_.SetJournal(saved_);
}

} // namespace journal
