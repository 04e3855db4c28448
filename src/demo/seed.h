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
// nothing is rolled back. Nothing is written through a symbolic link: when a folder a set writes
// into (the tasks or reminders folder, a demo project's folder or one of its kind folders) is a
// link, the seeding is refused before anything is written, as StoreError::Other naming the
// path. Takes no lock of its own (each store operation takes its kind's); safe from any thread.

#include "json/go_time.h"
#include "store/store.h"
#include "store/store_error.h"

namespace demo {

// Writes the first set and then, when that succeeded, the second, both dated from `now`.
// Returns the first store failure; what was written before it stays. The folders of both sets
// are checked for links before either is written.
store::StoreResult<void> seed(const store::Store& store, const gocompat::json::GoTime& now);

// The engineering project "Pellowyn Rider App", respectively the marketing project "Pellowyn
// Marketing"; each checks its own folders for links and returns its first store failure.
store::StoreResult<void> seed_first_set(const store::Store& store,
                                        const gocompat::json::GoTime& now);
store::StoreResult<void> seed_second_set(const store::Store& store,
                                         const gocompat::json::GoTime& now);

}  // namespace demo
