// Objects whose memory is filled with garbage when freed and never given
// back, so that a later read of a freed item, section or control fails.
#pragma once

#include <cstddef>
#include <cstring>

#include "ElHeader.hpp"

namespace eltest {

template <class T>
struct Poisoned : T {
  using T::T;
  static void operator delete(void* p, std::size_t size) { std::memset(p, 0xDD, size); }
};
struct TPoisonedSections : TElHeaderSections {
  using TElHeaderSections::TElHeaderSections;
  TElHeaderSection* CreateSection() override { return new Poisoned<TElHeaderSection>(this); }
};
struct TPoisonedHeader : TElHeader {
  using TElHeader::TElHeader;
  TElHeaderSections* CreateSections() override { return new TPoisonedSections(Layout(), this); }
};

}  // namespace eltest
