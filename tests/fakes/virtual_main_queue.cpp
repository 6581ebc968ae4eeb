/*
 * Simulates a main-thread timer queue: work sits in a map ordered by due time then scheduling
 * sequence, and advance pops entries in that order, sets the clock to each one's due time and runs
 * it. Handles given to callers hold only a weak reference to the shared clock plus an id, so
 * cancelling or destroying a handle removes the entry while the queue lives and does nothing after
 * it is gone.
 */
#include "virtual_main_queue.h"

#include <cmath>
#include <map>
#include <utility>

namespace quendle::fakes {

// Time is kept in whole microseconds so that sums of delays never drift.
struct VirtualMainQueue::Clock {
    struct Entry {
        std::function<void()> work;
        std::int64_t interval = 0;  // 0 for one-shot work
        // Kept when a repeating entry is requeued, so its handle still finds and cancels it.
        std::uint64_t id = 0;
    };
    std::int64_t now = 0;
    std::uint64_t nextId = 0;
    // Rises on every add, requeues included, so equal due times run in scheduling order.
    std::uint64_t sequence = 0;
    // Keyed by (due time, order of scheduling).
    std::map<std::pair<std::int64_t, std::uint64_t>, Entry> queue;

    // Rounds to the nearest microsecond: 0.4 s becomes 400000.
    static std::int64_t micros(double seconds) { return std::llround(seconds * 1e6); }

    std::uint64_t add(std::int64_t due, Entry entry)
    {
        if (entry.id == 0)
            entry.id = ++nextId;
        const auto id = entry.id;
        queue.emplace(std::pair{due, sequence++}, std::move(entry));
        return id;
    }

    void remove(std::uint64_t id)
    {
        // A linear scan by id, since the map is keyed by time; an id is in the map at most once
        // because a repeating entry is extracted before it is requeued.
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->second.id == id) {
                queue.erase(it);
                return;
            }
        }
    }

    bool contains(std::uint64_t id) const
    {
        for (const auto& [key, entry] : queue)
            if (entry.id == id)
                return true;
        return false;
    }
};

namespace {

class VirtualItem : public Scheduled {
public:
    VirtualItem(std::weak_ptr<VirtualMainQueue::Clock> clock, std::uint64_t id)
        : clock_(std::move(clock))
        , id_(id)
    {
    }
    // Destroying a handle cancels its work, so a caller must keep the handle for the work to run.
    ~VirtualItem() override { cancel(); }

    void cancel() override
    {
        if (auto clock = clock_.lock())
            clock->remove(id_);
    }

    bool pending() const override
    {
        const auto clock = clock_.lock();
        return clock && clock->contains(id_);
    }

private:
    std::weak_ptr<VirtualMainQueue::Clock> clock_;
    std::uint64_t id_;
};

}  // namespace

VirtualMainQueue::VirtualMainQueue()
    : clock_(std::make_shared<Clock>())
{
}

VirtualMainQueue::~VirtualMainQueue() = default;

double VirtualMainQueue::now() const
{
    return static_cast<double>(clock_->now) / 1e6;
}

std::size_t VirtualMainQueue::waiting() const
{
    return clock_->queue.size();
}

void VirtualMainQueue::advance(double seconds)
{
    const auto end = clock_->now + Clock::micros(seconds);
    // Example: at now 0, advance(0.4) runs a one-shot due at 400000 because the bound is
    // inclusive.
    while (!clock_->queue.empty() && clock_->queue.begin()->first.first <= end) {
        auto node = clock_->queue.extract(clock_->queue.begin());
        auto& entry = node.mapped();
        clock_->now = node.key().first;
        // A repeating timer is queued again before its tick runs, so the tick
        // may cancel it.
        if (entry.interval > 0)
            clock_->add(clock_->now + entry.interval, Clock::Entry{entry.work, entry.interval, entry.id});
        entry.work();
    }
    // The clock lands on end even when the last item ran earlier, so now() reflects the whole
    // advance.
    clock_->now = end;
}

std::unique_ptr<Scheduled> VirtualMainQueue::scheduleOnce(double seconds, std::function<void()> work)
{
    const auto id = clock_->add(clock_->now + Clock::micros(seconds), Clock::Entry{std::move(work)});
    return std::make_unique<VirtualItem>(clock_, id);
}

std::unique_ptr<Scheduled> VirtualMainQueue::scheduleRepeating(double interval, std::function<void()> tick)
{
    const auto step = Clock::micros(interval);
    const auto id = clock_->add(clock_->now + step, Clock::Entry{std::move(tick), step});
    return std::make_unique<VirtualItem>(clock_, id);
}

}  // namespace quendle::fakes
