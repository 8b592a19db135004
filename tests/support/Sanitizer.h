#pragma once

// ONDALIS_ASAN is defined under the address sanitizer, whose shadow memory and quarantine make peak
// memory no measure of what a run holds.
#if defined(__SANITIZE_ADDRESS__)
#define ONDALIS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDALIS_ASAN 1
#endif
#endif

#ifdef ONDALIS_ASAN
constexpr bool kMeasurableMemory = false;
#else
constexpr bool kMeasurableMemory = true;
#endif
