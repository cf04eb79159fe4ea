#pragma once

#include <QtGlobal>

// Lowers one memory limit of this process to what it uses now plus
// `headroom` bytes, as a machine short of memory would have it: the whole
// address space, or the data segment with every private mapping. Meant for
// a child process of a death test; false when the limit cannot be set.
enum class MemoryLimit { AddressSpace, Data };
[[nodiscard]] bool LimitMemory(MemoryLimit which, qint64 headroom);

// AddressSanitizer maps terabytes of shadow memory and aborts where an
// allocation fails, so no memory limit can be tried under it.
#if defined(__SANITIZE_ADDRESS__)
#define QW_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QW_TEST_ADDRESS_SANITIZER
constexpr bool kMemoryCanBeLimited = false;
#else
constexpr bool kMemoryCanBeLimited = true;
#endif
