#ifndef JNL_JOURNAL_H
#define JNL_JOURNAL_H
// JNL_Journal.h - undo journals (namespace journal: the name jnl is taken by the C library's
// Bessel function): actions that undo one change each, grouped into transactions by
// start and complete markers; nested journals for dialogs and the replay that undoes a transaction.

#include <memory>
#include <vector>

namespace journal {

class Journal_t;

class Action_t {
public:
    virtual ~Action_t() = default;
    virtual void Undo() = 0;
    virtual bool IsTransactionComplete() const { return false; }
    virtual bool IsTransactionStart() const { return false; }
    virtual Action_t* Clone() const = 0;
};

class JournalOwner_t {
public:
    virtual ~JournalOwner_t() = default;
    virtual void JournalChanged(Journal_t& journal) = 0;
};

// The journalled side of a database: the current journal and the one being replayed.
class Database_t {
public:
    virtual ~Database_t() = default;
    void SetJournal(Journal_t* journal) noexcept { journal_ = journal; }
    Journal_t* GetJournal() const noexcept { return journal_; }
    Journal_t* GetReplayJournal() const noexcept { return replayJournal_; }
    // Undoes the journal's last transaction with replayJournal set to it.
    void Replay(Journal_t& journal);

private:
    Journal_t* journal_ = nullptr;
    Journal_t* replayJournal_ = nullptr;
};

class Journal_t {
public:
    explicit Journal_t(JournalOwner_t* owner = nullptr) : owner_(owner) {}
    virtual ~Journal_t();
    Journal_t(const Journal_t&) = delete;
    Journal_t& operator=(const Journal_t&) = delete;

    // Appends a clone; the caller keeps its action.
    void Append(const Action_t& action);
    // Appends the action itself.
    void Append(std::unique_ptr<Action_t> action);
    void Clear();
    void NotifyOwner();
    bool IsEmpty() const noexcept { return actions_.empty(); }
    std::size_t Size() const noexcept { return actions_.size(); }
    const Action_t& At(std::size_t i) const { return *actions_[i]; }
    const Action_t* Last() const { return actions_.empty() ? nullptr : actions_.back().get(); }
    bool IsTransactionOpen() const;
    // Undoes actions from the last back to and including a start marker.
    void UndoTransaction();

protected:
    std::vector<std::unique_ptr<Action_t>> actions_;
    JournalOwner_t* owner_;
};

// A journal installed for a nested edit; when it ends its actions join the enclosing journal as
// one transaction.
class UndoJournal_t : public Journal_t {
public:
    UndoJournal_t(Database_t& database, JournalOwner_t* owner = nullptr);
    ~UndoJournal_t() override;

    // Keeps the first start marker only.
    void MergeTransactions();
    // Undoes an open transaction without recording it anywhere.
    void Rollback();

private:
    Database_t& database_;
    Journal_t* previous_;
};

class JournalRestorer_t {
public:
    JournalRestorer_t(Database_t& database, Journal_t* journal);
    ~JournalRestorer_t();
    JournalRestorer_t(const JournalRestorer_t&) = delete;
    JournalRestorer_t& operator=(const JournalRestorer_t&) = delete;

private:
    Database_t& database_;
    Journal_t* saved_;
};

} // namespace journal

#endif
