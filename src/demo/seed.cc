#include "demo/seed.h"

#include "demo/data_set.h"

namespace demo {

store::StoreResult<void> seed(const store::Repositories& store, const gocompat::json::GoTime& now) {
  if (auto first = seed_first_set(store, now); !first)
    return first;
  return seed_second_set(store, now);
}

store::StoreResult<void> seed_first_set(const store::Repositories& store,
                                        const gocompat::json::GoTime& now) {
  return store.write_in_one_batch([&] { return write_set(store, first_set(now)); });
}

store::StoreResult<void> seed_second_set(const store::Repositories& store,
                                         const gocompat::json::GoTime& now) {
  return store.write_in_one_batch([&] { return write_set(store, second_set(now)); });
}

}  // namespace demo
