#pragma once
// Writing the demonstration data: two projects of the fictional company Pellowyn with their
// people, deadlines, tasks, pages, meetings, reminders, topics and threads, written straight
// through the record store's kind operations (no service rule runs).
//
// Records with fixed ids ("demo-<kind>-<slug>") replace what is stored under those ids, so a
// second seeding rewrites them: tasks are created anew behind every task there is, topic links
// are replaced by new ones, and messages, whose ids are new each time, are written again beside
// the earlier ones. Each set's files are written together at its end
// (Repositories::write_in_one_batch), each replaced whole, in the order the set writes them;
// nothing is rolled back. Takes no lock of its own (each store operation takes its kind's); safe
// from any thread.

#include "json/go_time.h"
#include "store/repositories.h"
#include "store/store_error.h"

namespace demo {

// Writes the first set and then, when that succeeded, the second, both dated from `now`.
// Returns the first store failure; what was written before it stays.
store::StoreResult<void> seed(const store::Repositories& store, const gocompat::json::GoTime& now);

// The engineering project "Pellowyn Rider App", respectively the marketing project "Pellowyn
// Marketing"; each returns its first store failure.
store::StoreResult<void> seed_first_set(const store::Repositories& store,
                                        const gocompat::json::GoTime& now);
store::StoreResult<void> seed_second_set(const store::Repositories& store,
                                         const gocompat::json::GoTime& now);

}  // namespace demo
