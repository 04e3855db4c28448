#pragma once
// Fixtures for the attachment tests: the instant the uploads are stamped with. Test code only.

#include "json/go_time.h"

namespace attachments::testing {

// 2024-05-01T10:20:30.5+02:00.
inline gocompat::json::GoTime local_upload_instant() {
  return gocompat::json::GoTime{1714551630, 500000000, 7200};
}

}  // namespace attachments::testing
