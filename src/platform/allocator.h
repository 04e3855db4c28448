#pragma once
// How the C library's allocator gives memory back to the system.
//
// By default glibc maps each large block (from 128 KiB, rising with what was
// freed) afresh and unmaps it when freed, and trims the top of its heaps as
// soon as 128 KiB are free there. A program that builds one answer of
// megabytes after another then pays a page fault for every page of every
// answer, which under a virtual machine costs more than writing the answer.
// `keep_freed_memory` raises both limits, so that blocks below 32 MiB come
// from the heaps and freed memory up to 64 MiB stays there for the next one.

namespace platform {

// Sets the allocator's limits above. Call it at the start of main, before any
// other thread runs. Not thread-safe. An allocator that takes no such limits
// (a sanitizer's, say) keeps its own ways; nothing else changes.
void keep_freed_memory() noexcept;

}  // namespace platform
