// A header without a window for the tests of its sections and layout: a
// host that records what the header tells it, and a measurer that makes
// every character 7 pixels wide and every line Height pixels high.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElHeaderLayout.hpp"
#include "ElHeaderSections.hpp"

namespace hdrtest {

// Stands in for the header's window: size and loading come from plain fields that a test sets
// beforehand, and every notification is appended to a vector for the test to read afterwards. The
// repaint calls do nothing, and HeaderDestroying always answers false.
struct FakeHost : TElHeaderHost {
  int Width = 200;
  int ClientWidth = 200;
  int Height = 19;
  bool Loading = false;
  // PictureNeeded writes this value back into the index it is asked about.
  int PictureForMinusOne = -1;
  int OwnerDrawnRoom = 0;
  // One entry per SectionChanged call, in call order, holding the section and its change mode.
  std::vector<std::pair<TElHeaderSection*, int>> Changes;
  std::vector<TElHeaderSection*> ShownOrHidden;
  // Each move as its section, its from position and its to position.
  std::vector<std::tuple<TElHeaderSection*, int, int>> Moves;
  std::vector<TElHeaderSection*> Removed;
  int Created = 0;

  int HeaderWidth() override { return Width; }
  int HeaderClientWidth() override { return ClientWidth; }
  int HeaderHeight() override { return Height; }
  // The value is stored, so a later HeaderHeight returns what the layout set.
  void SetHeaderHeight(int height) override { Height = height; }
  bool HeaderLoading() override { return Loading; }
  bool HeaderDestroying() override { return false; }
  void RepaintHeader() override {}
  void RepaintSection(TElHeaderSection*) override {}
  void RepaintFrom(TElHeaderSection*) override {}
  void RepaintOwnerView() override {}
  void SectionChanged(TElHeaderSection* s, TSectionChangeMode change) override { Changes.emplace_back(s, change); }
  void SectionShownOrHidden(TElHeaderSection* s) override { ShownOrHidden.push_back(s); }
  void SectionsCreated() override { ++Created; }
  void SectionMoved(TElHeaderSection* s, int from, int to) override { Moves.emplace_back(s, from, to); }
  void SectionRemoving(TElHeaderSection* s) override { Removed.push_back(s); }
  void PictureNeeded(TElHeaderSection*, int& index) override { index = PictureForMinusOne; }
  void MeasureOwnerDrawn(TElHeaderSection*, int& size) override { size = OwnerDrawnRoom; }
  void WatchPopupMenu(TPopupMenu*) override {}
  void UpdateEnded() override {}
};

// Width is 7 per character whatever the other two arguments are, so "abc" measures 21 by
// LineHeight (13 unless changed).
struct FixedMeasurer : TElHeaderMeasurer {
  int LineHeight = 13;
  SIZE Images{0, 0};
  SIZE SectionTextSize(const TElFString& text, bool, int) override {
    return SIZE{7 * static_cast<LONG>(text.size()), LineHeight};
  }
  SIZE ImageSize() override { return Images; }
};

// A header of sections; Add appends one of the given width.
struct Rig {
  FakeHost Host;
  FixedMeasurer Measurer;
  // Host and Measurer are declared above Layout and so are constructed before it; Sections comes
  // after Layout for the same reason.
  TElHeaderLayout Layout{Host, Measurer};
  TElHeaderSections Sections{Layout, nullptr};

  TElHeaderSection* Add(int width, const wchar_t* text = L"") {
    TElHeaderSection* s = Sections.AddSection();
    s->SetWidth(width);
    s->SetText(text);
    return s;
  }
  std::vector<int> Widths() const {
    std::vector<int> widths;
    // Widths in collection order, read from each section after any layout adjustment.
    for (int i = 0; i < Sections.Count(); ++i) widths.push_back(Sections[i]->Width());
    return widths;
  }
  std::vector<int> Indexes() const {
    std::vector<int> indexes;
    // Each section's own reported index, so a test can compare it with its position in the
    // collection.
    for (int i = 0; i < Sections.Count(); ++i) indexes.push_back(Sections[i]->Index());
    return indexes;
  }
  // Both widths are set to the same value, so the client width never differs from the outer width.
  void SetHeaderWidth(int width) { Host.Width = Host.ClientWidth = width; }
};

}  // namespace hdrtest
