// The item stream: a byte-exact round trip, hand-made records of the older
// versions, saving without side effects, every kind of damage (each raising
// with the tree left consistent), the nesting limit, the style loader, and
// "Items.Data" in a form.
#include "Streaming.hpp"
#include "TreeModelSupport.hpp"

namespace {

// Builds a stream byte by byte, little-endian.
class Bytes {
 public:
  // Casting to Cardinal before shifting gives defined bits for negative values, so -1 writes FF FF
  // FF FF and -13 writes F3 FF FF FF, low byte first.
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((static_cast<Cardinal>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& B(Byte v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& Ansi(const std::string& s) {
    I32(static_cast<std::int32_t>(s.size()));
    data += s;
    return *this;
  }
  // The length prefix counts characters, not bytes; each UTF-16 unit is then written low byte
  // first, so a one-character string takes 4 + 2 bytes.
  Bytes& Wide(const std::wstring& s) {
    I32(static_cast<std::int32_t>(s.size()));
    for (wchar_t c : s) B(static_cast<Byte>(c)).B(static_cast<Byte>(c >> 8));
    return *this;
  }
  // A zeroed block with values put in at offsets.
  Bytes& Block(int size, std::initializer_list<std::pair<int, std::int32_t>> ints,
               std::initializer_list<std::pair<int, Byte>> bytes = {}) {
    // Offsets are relative to this block. Bytes are placed after the ints, so a byte given at an
    // int's offset overrides that int's byte there. A later int at the same offset replaces an
    // earlier one.
    std::string block(static_cast<size_t>(size), '\0');
    for (auto [offset, v] : ints)
      for (int i = 0; i < 4; ++i) block[static_cast<size_t>(offset + i)] = static_cast<char>((static_cast<Cardinal>(v) >> (8 * i)) & 0xFF);
    for (auto [offset, v] : bytes) block[static_cast<size_t>(offset)] = static_cast<char>(v);
    data += block;
    return *this;
  }
  // The hidden root as a record without a version: no text, no hint, no
  // columns, then the count of the children that follow.
  Bytes& Root(int children) { return I32(0).I32(0).I32(children); }
  std::string data;
};

// Returns the whole item stream as raw bytes, so tests can compare saves byte for byte and slice
// fields at known offsets.
std::string Saved(TCustomElTree* tree) {
  TStringStream stream;
  tree->Items()->SaveToStream(&stream);
  return stream.DataString();
}

// Reads from the start of the given bytes. Any error LoadFromStream raises reaches the caller,
// which the damage tests depend on.
void Load(TCustomElTree* tree, const std::string& bytes) {
  TStringStream stream(bytes);
  tree->Items()->LoadFromStream(&stream);
}

// A three-level tree with every field set: Cyrillic texts, a UTF-16 hint,
// column texts, styles, overlays -1 and 3, state bits, focus and selection.
void Populate(TTestTree* tree) {
  TElTreeItems* items = tree->Items();
  // In the shape text, parentheses hold children: a has children b and d, b has child c, and e is
  // a second top-level item. That makes five items in all.
  BuildShape(items, nullptr, "a(b(c) d) e");
  TElTreeItem* a = Named(items, "a");
  TElTreeItem* b = Named(items, "b");
  TElTreeItem* c = Named(items, "c");
  a->SetText(L"корень");
  a->SetHint(L"ключ \x263A");
  a->ColumnText()->Add(L"первая");
  a->ColumnText()->Add(L"");
  a->Expand(false);
  a->SetBold(true);
  a->SetItalic(true);
  a->SetImageIndex(1);
  a->SetStateImageIndex(2);
  a->SetImageIndex2(3);
  a->SetStateImageIndex2(4);
  a->SetColor(0x010203);
  a->SetRowBkColor(0x040506);
  a->SetBkColor(0x070809);
  a->SetLineThroughColor(0x0A0B0C);
  a->SetCheckBoxType(ect3SCheckBox);
  a->SetCheckBoxState(ecbGrayed);
  a->SetBorderStyle(ibsSunken);
  a->SetIndent(12);
  a->SetTag(-5);
  a->SetTreeLineHeight(false);
  a->SetOwnHeight(44);
  a->SetAlwaysButton(true);
  a->SetShowCheckBox(true);
  b->SetHidden(true);
  b->SetMultiline(true);
  b->SetUseStyles(true);
  b->MainStyle()->SetTextColor(0x112233);
  b->MainStyle()->SetFontName("Tahoma");
  b->MainStyle()->SetFontStyles(TFontStyles{fsBold, fsUnderline});
  b->MainStyle()->SetStyleValue(77);
  b->AddStyle()->SetCellType(sftCurrency);
  b->AddStyle()->SetStyle(ElhsOwnerDraw);
  c->SetOverlayIndex(-1);
  c->SetOverlayIndex2(3);
  c->SetEnabled(false);
  // Focus goes on c and selection on d, so the round trip can show that neither state is stored.
  c->SetFocused(true);
  Named(items, "d")->SetSelected(true);
}

class TreeStreamTest : public TreeModelTest {};

TEST_F(TreeStreamTest, ARoundTripKeepsEveryFieldAndEveryByte) {
  Populate(tree);
  // The first save is the reference. Loading it into a fresh tree and saving again must give the
  // same bytes.
  const std::string first = Saved(tree);
  TTestTree* copy = TObject::Create<TTestTree>(nullptr);
  Load(copy, first);
  EXPECT_EQ(Saved(copy), first);
  EXPECT_TREE_CONSISTENT(copy);
  TElTreeItems* loaded = copy->Items();
  // The shape shows a under its new Cyrillic text, with the rest of the structure unchanged.
  EXPECT_EQ(ShapeOf(loaded->Root()), WideToAnsi(L"корень(b(c) d) e"));
  // Absolute indexes follow the tree in depth-first order: 0 is a, 1 is b, 2 is c, 3 is d, 4 is e.
  TElTreeItem* a = loaded->GetItem(0);
  EXPECT_EQ(a->Hint(), L"ключ \x263A");
  ASSERT_EQ(a->ColumnText()->Count(), 2);
  EXPECT_EQ(a->ColumnText()->Get(0), L"первая");
  EXPECT_TRUE(a->Expanded() && a->Bold() && a->Italic());
  EXPECT_EQ(a->StateImageIndex2(), 4);
  EXPECT_EQ(a->RowBkColor(), 0x040506);
  EXPECT_EQ(a->CheckBoxState(), ecbGrayed);
  EXPECT_EQ(a->BorderStyle(), ibsSunken);
  EXPECT_EQ(a->Tag(), -5);
  EXPECT_EQ(a->OwnHeight(), 44);
  TElTreeItem* b = loaded->GetItem(1);
  EXPECT_TRUE(b->Hidden() && b->Multiline() && b->UseStyles());
  EXPECT_EQ(b->MainStyle()->FontName(), "Tahoma");
  EXPECT_EQ(b->MainStyle()->StyleValue(), 77);
  EXPECT_EQ(b->MainStyle()->FontStyles(), (TFontStyles{fsBold, fsUnderline}));
  ASSERT_EQ(b->StylesCount(), 2);
  EXPECT_EQ(b->GetStyle(0)->CellType(), sftCurrency);
  EXPECT_EQ(b->GetStyle(1)->Style(), ElhsOwnerDraw);
  TElTreeItem* c = loaded->GetItem(2);
  EXPECT_EQ(c->OverlayIndex(), -1);
  EXPECT_EQ(c->OverlayIndex2(), 3);
  EXPECT_FALSE(c->Enabled());
  // Focus and selection are not carried over.
  EXPECT_FALSE(c->Focused());
  EXPECT_FALSE(loaded->GetItem(3)->Selected());
  EXPECT_EQ(copy->GetFocusedItem(), nullptr);
  // The hidden and multiline counters are checked on the loaded tree, so they must be built up
  // from the items as they are read.
  EXPECT_EQ(copy->HiddenCount(), 1);
  EXPECT_EQ(copy->MultiLineCount(), 2);
  copy->Free();
}

TEST_F(TreeStreamTest, TheOverlayIndexesTakeAHalfEach) {
  TElTreeItem* item = items->AddLastChild(nullptr, L"x");
  // The root's record takes 153 bytes; the item's block follows its version
  // and its one-byte text.
  const size_t overlay = 153 + 4 + 5 + 64;
  auto overlayBytes = [&] { return Saved(tree).substr(overlay, 4); };
  // A new item has both overlays at -1, so both 16-bit halves are FFFF.
  EXPECT_EQ(overlayBytes(), std::string("\xFF\xFF\xFF\xFF", 4));
  item->SetOverlayIndex2(3);
  // The low half holds the first overlay (still -1) and the high half holds the second (3), so the
  // bytes are FF FF 03 00.
  EXPECT_EQ(overlayBytes(), std::string("\xFF\xFF\x03\x00", 4));
  item->SetOverlayIndex(5);
  item->SetOverlayIndex2(-1);
  EXPECT_EQ(overlayBytes(), std::string("\x05\x00\xFF\xFF", 4));
  item->SetFocused(true);
  item->SetSelected(true);
  item->Expand(false);
  const std::string saved = Saved(tree);
  // The first two block bytes must match what an expanded item writes, even though the item is now
  // also focused and selected.
  EXPECT_EQ(saved.substr(153 + 4 + 5, 2), std::string("\x80\x00", 2)) << "no focused or selected bit";
}

TEST_F(TreeStreamTest, SavingMovesNoFocusAndFiresNothing) {
  Populate(tree);
  TElTreeItem* focused = tree->GetFocusedItem();
  // The log is emptied so that only events fired during the save can appear in it.
  log.lines.clear();
  struct Saves : TObject {
    int count = 0;
    void Save(TObject*, TStream* stream, TElTreeItem*) {
      ++count;
      // Each call appends one byte inside the record being written. The count of calls shows the
      // hook runs once per record.
      stream->WriteBuffer("!", 1);
    }
  } saves;
  tree->OnItemSave = TItemSaveEvent(&saves, &Saves::Save);
  Saved(tree);
  EXPECT_EQ(log.Joined(), "");
  EXPECT_EQ(tree->GetFocusedItem(), focused);
  EXPECT_TRUE(focused->Focused());
  EXPECT_EQ(tree->SelectedCount(), 1);
  // Five items come from Populate's shape, plus the hidden root, which also gets a record.
  EXPECT_EQ(saves.count, 6) << "the root and five items";
}

TEST_F(TreeStreamTest, ARaisingSaveCutsBackOnlyWhatItAppended) {
  Populate(tree);
  struct Refuses : TObject { void Save(TObject*, TStream*, TElTreeItem*) { throw Exception("refused"); } } refuses;
  tree->OnItemSave = TItemSaveEvent(&refuses, &Refuses::Save);
  // The stream is tried both short and long. In both cases the save starts at position 2, inside
  // existing data.
  for (const std::string& before : {std::string("ab"), std::string(4096, 'x')}) {
    TMemoryStream stream;
    // The comma runs the write first and then moves the position back to 2.
    stream.WriteBuffer(before.data(), static_cast<std::int32_t>(before.size())), stream.SetPosition(2);
    EXPECT_THROW(items->SaveToStream(&stream), Exception);
    // However far the save got before the hook raised, the stream must end up at its old size with
    // the position restored to 2.
    EXPECT_EQ(stream.Size(), static_cast<Int64>(before.size())) << before.size();
    EXPECT_EQ(stream.Position(), 2);
  }
}

TEST_F(TreeStreamTest, PassingBitsAndPicturesAreNeverStoredAndTheRootStaysOpen) {
  TElTreeItem* item = items->AddLastChild(nullptr, L"p");
  item->SetImageDrawn(true);
  item->SetSorting(true);
  item->SetUseStyles(true);
  TBitmap picture;
  item->MainStyle()->SetPicture(&picture);
  const std::string saved = Saved(tree);
  const size_t block = 153 + 4 + 5;
  // The item's flags are read as three little-endian bytes starting 20 bytes into its block.
  const Cardinal flags = static_cast<Byte>(saved[block + 20]) | static_cast<Byte>(saved[block + 21]) << 8 |
                         static_cast<Byte>(saved[block + 22]) << 16;
  EXPECT_EQ(flags & ifTransient, 0u);
  EXPECT_NE(flags & ifUseStyles, 0u);
  // The style block follows the hint, the column count and two flag bytes.
  const size_t style = block + 128 + 4 + 4 + 4 + 2;
  // Bytes 16 to 19 of the style block are zero even though a picture was set, so no picture is
  // stored.
  EXPECT_EQ(saved.substr(style + 16, 4), std::string(4, '\0'));

  // Read back, stored passing bits are dropped and the hidden root opens
  // whatever its record says.
  Bytes s;
  // The root is a version -13 record whose flag bytes are all zero, so it is not marked expanded,
  // and it declares one child.
  s.I32(-13).Ansi("").Block(128, {{64, -1}}).I32(-1).Wide(L"").I32(0).B(0).I32(1);
  // The child's stored flags include the passing bits, which the load must clear.
  s.I32(-13).Ansi("q").Block(128, {{20, static_cast<std::int32_t>(ifDefault | ifTransient)}, {64, -1}})
      .I32(-1).Wide(L"").I32(0).B(0).I32(0);
  Load(tree, s.data);
  EXPECT_EQ(items->GetItem(0)->Flags() & ifTransient, 0u);
  // The root opens even though its record left it closed.
  EXPECT_TRUE(items->Root()->Expanded());
  EXPECT_TREE_CONSISTENT(tree);
}

// ---------------------------------------------------------------- older versions

TEST_F(TreeStreamTest, AVersion12RecordIgnoresTheOverlaysAndReadsAWideHint) {
  Bytes s;
  // A record of version 12 has a 128-byte block. The image index is at 4 and the flags at 20. Byte
  // 0 holds state bits and byte 40 the check state. The int at 64 is read as overlays only in
  // version 13.
  s.Root(1)
      .I32(-12)
      .Ansi("x")
      .Block(128, {{4, 5}, {20, static_cast<std::int32_t>(ifDefault | ifIsHTML)}, {64, 0x0003FFFF}},
             {{0, 0x84}, {40, 1}})
      .I32(-1)
      .Wide(L"ш")
      .I32(1)
      .Ansi("c1")
      .B(0)
      .I32(0);
  Load(tree, s.data);
  TElTreeItem* x = items->GetItem(0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Text(), L"x");
  EXPECT_TRUE(x->Expanded());
  EXPECT_FALSE(x->Selected());
  EXPECT_EQ(x->ImageIndex(), 5);
  // The overlay int 0x0003FFFF would give 3 in the high half if it were read, so -1 here shows it
  // was skipped.
  EXPECT_EQ(x->OverlayIndex(), -1);
  EXPECT_EQ(x->OverlayIndex2(), -1);
  EXPECT_TRUE(x->IsHTML());
  EXPECT_TRUE(x->Checked());
  EXPECT_EQ(x->Hint(), L"ш");
  EXPECT_EQ(x->ColumnText()->Get(0), L"c1");
  EXPECT_EQ(tree->MultiLineCount(), 1);
  EXPECT_TREE_CONSISTENT(tree);
}

TEST_F(TreeStreamTest, AVersion10RecordKeepsEachOptionInAByte) {
  Bytes s;
  // Version 10 uses a 61-byte block. The ints at 4 to 24 are image indexes and colours, and bytes
  // 28 to 60 each hold one option.
  s.Root(1)
      .I32(-10)
      .Ansi("y")
      .Block(61, {{4, 7}, {8, 8}, {16, 0x11}, {20, 0x22}, {24, 0x33}, {52, 33 << 16}},
             {{12, 1}, {28, 0}, {29, 0}, {30, 1}, {31, 2}, {32, 1}, {33, 2}, {44, 0}, {45, 1}, {47, 1}, {48, 0}, {56, 1}, {60, 1}})
      .I32(-1)
      .Ansi("hint")
      .I32(0)
      .B(1)
      .B(0)
      .Block(36, {{8, 0x445566}}, {{20, sftDate}, {21, ElhsPictureOnly}, {22, 1}})
      .Ansi("Arial")
      .I32(0)
      .I32(0);
  Load(tree, s.data);
  TElTreeItem* y = items->GetItem(0);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->StateImageIndex(), 8);
  EXPECT_EQ(y->RowBkColor(), 0x22);
  EXPECT_EQ(y->BkColor(), 0x33);
  EXPECT_TRUE(y->AlwaysButton() && y->CheckBoxActive() && y->ShowCheckBox() && y->Hidden() && y->Multiline());
  EXPECT_TRUE(y->NoTreeLines() && y->UseBkColor() && y->UseStyles());
  EXPECT_FALSE(y->ParentColors() || y->ParentStyle() || y->Enabled() || y->TreeLineHeight() || y->IsHTML());
  EXPECT_EQ(y->CheckBoxState(), ecbGrayed);
  EXPECT_EQ(y->CheckBoxType(), ectRadioButton);
  // The int at 52 holds 33 << 16 = 0x00210000, so the own height comes from its high half.
  EXPECT_EQ(y->OwnHeight(), 33);
  EXPECT_EQ(y->Hint(), L"hint");
  EXPECT_EQ(y->MainStyle()->TextColor(), 0x445566);
  EXPECT_EQ(y->MainStyle()->CellType(), sftDate);
  EXPECT_EQ(y->MainStyle()->Style(), ElhsPictureOnly);
  EXPECT_EQ(y->MainStyle()->Picture(), nullptr);
  EXPECT_EQ(y->MainStyle()->FontName(), "Arial");
  EXPECT_EQ(tree->HiddenCount(), 1);
  EXPECT_EQ(tree->MultiLineCount(), 1);
  EXPECT_TREE_CONSISTENT(tree);
}

TEST_F(TreeStreamTest, AVersion9RecordAndARecordWithoutAVersion) {
  Bytes s;
  s.Root(2)
      .I32(-9)
      .Ansi("z")
      .Block(53, {{4, 1}, {20, 0x55}, {32, 9}, {36, 10}, {44, 21}}, {{40, 1}, {43, 1}, {49, 1}})
      .I32(2)
      .Ansi("one")
      .Ansi("two")
      .B(0)
      .I32(0)
      // Without a version: the text length first, then the column count
      // straight away, no styles.
      .I32(3)
      .B('a').B('b').B('c')
      .I32(1)
      .Ansi("col")
      .I32(1)
      .I32(1)
      .B('k')
      .I32(0)
      .I32(0);
  Load(tree, s.data);
  EXPECT_EQ(Shape(), "z abc(k)");
  TElTreeItem* z = N("z");
  EXPECT_EQ(z->BkColor(), 0x55);
  EXPECT_EQ(z->ImageIndex2(), 9);
  EXPECT_EQ(z->StateImageIndex2(), 10);
  EXPECT_EQ(z->OwnHeight(), 21);
  EXPECT_TRUE(z->Enabled() && z->TreeLineHeight() && z->IsHTML());
  EXPECT_EQ(z->ColumnText()->Count(), 2);
  TElTreeItem* abc = N("abc");
  // Without a block the item keeps the default flags.
  EXPECT_EQ(abc->Flags(), static_cast<Cardinal>(ifDefault));
  EXPECT_EQ(abc->ColumnText()->Get(0), L"col");
  EXPECT_TREE_CONSISTENT(tree);
}

// ---------------------------------------------------------------- damage

TEST_F(TreeStreamTest, EveryTruncationRaisesAndLeavesAConsistentTree) {
  Populate(tree);
  const std::string full = Saved(tree);
  TTestTree* other = TObject::Create<TTestTree>(nullptr);
  // Every proper prefix must fail, from the empty stream up to one byte short. Each time the tree
  // must stay consistent.
  for (size_t length = 0; length < full.size(); ++length) {
    EXPECT_THROW(Load(other, full.substr(0, length)), EReadError) << length;
    ASSERT_TREE_CONSISTENT(other) << length;
  }
  // After all the failed loads the same tree still reads the full stream and saves it unchanged.
  Load(other, full);
  EXPECT_EQ(Saved(other), full);
  other->Free();
}

TEST_F(TreeStreamTest, DamagedRecordsRaiseWhatTheyAreAndKeepWhatWasRead) {
  // Builds a version -13 record with text "bad". Single bytes of its block can be overridden, and
  // so can the overlay int, which defaults to -1.
  auto item = [](std::initializer_list<std::pair<int, Byte>> bytes, int overlay = -1) {
    Bytes s;
    s.I32(-13).Ansi("bad").Block(128, {{64, overlay}}, bytes).I32(-1).Wide(L"").I32(0).B(0).I32(0);
    return s.data;
  };
  auto withStyle = [](Byte useStyles, Byte byHandler, Byte cellType, Byte style) {
    Bytes s;
    s.I32(-13).Ansi("bad").Block(128, {{64, -1}}).I32(-1).Wide(L"").I32(0).B(useStyles);
    // The handler byte, style block, empty font name and zero style count follow only when the
    // styles byte is 1. Other values test the flag checks.
    if (useStyles == 1) s.B(byHandler).Block(36, {}, {{20, cellType}, {21, style}}).Ansi("").I32(0);
    s.I32(0);
    return s.data;
  };
  const std::string good = item({});
  struct Case {
    const char* what;
    std::string record;
  };
  const Case cases[] = {
      {"check box state", item({{40, 3}})},
      {"check box type", item({{41, 3}})},
      {"border style", item({{48, 5}})},
      {"overlay index", item({}, 0x00C80000)},
      {"cell type", withStyle(1, 0, 14, 0)},
      {"cell style", withStyle(1, 0, 1, 3)},
      {"style flag", withStyle(2, 0, 1, 0)},
      {"style handler flag", withStyle(1, 2, 1, 0)},
      {"styles without their loader", withStyle(1, 1, 1, 0)},
      {"version -14", Bytes().I32(-14).Ansi("bad").data},
      {"text length", Bytes().I32(0x7FFFFFFF).data},
      {"column count", Bytes().I32(-13).Ansi("bad").Block(128, {}).I32(-1).Wide(L"").I32(0x10000000).data},
      {"column count", Bytes().I32(-13).Ansi("bad").Block(128, {}).I32(-1).Wide(L"").I32(-2).data},
      {"child count", Bytes().I32(-13).Ansi("bad").Block(128, {}).I32(-1).Wide(L"").I32(0).B(0).I32(0x7FFFFFFF).data},
      {"Invalid string header", Bytes().I32(-13).I32(-5).data},
  };
  for (const Case& c : cases) {
    // Two good items come first; the damaged one is the third.
    const std::string stream = Bytes().Root(3).data + good + good + c.record;
    try {
      Load(tree, stream);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.what), std::string::npos) << e.Message();
    }
    ASSERT_TREE_CONSISTENT(tree) << c.what;
    // At least the two good items remain. Item 1 is the second good item, whose text is also
    // "bad".
    EXPECT_GE(items->Count(), 2) << c.what;
    EXPECT_EQ(WideToAnsi(items->GetItem(1)->Text()), "bad");
  }
}

TEST_F(TreeStreamTest, TheNestingLimitIsReadAndDeletedWholeAndOneLevelMoreRaises) {
  TElTreeItem* parent = nullptr;
  // Each new item goes under the previous one, giving a chain of kElTreeStreamMaxDepth items.
  // Levels count from 0.
  for (int level = 0; level < kElTreeStreamMaxDepth; ++level) parent = items->AddLastChild(parent, L"l");
  EXPECT_EQ(parent->Level(), kElTreeStreamMaxDepth - 1);
  const std::string atLimit = Saved(tree);
  TTestTree* other = TObject::Create<TTestTree>(nullptr);
  Load(other, atLimit);
  EXPECT_EQ(Saved(other), atLimit);
  EXPECT_TREE_CONSISTENT(other);
  // Clearing removes the whole chain, leaving no items.
  other->Items()->Clear();
  EXPECT_EQ(other->Items()->Count(), 0);

  // One item below the limit depth makes the next load raise.
  items->AddLastChild(parent, L"deeper");
  EXPECT_THROW(Load(other, Saved(tree)), EReadError);
  EXPECT_TREE_CONSISTENT(other);
  // Every item above the too-deep one has been read and is kept.
  EXPECT_EQ(other->Items()->Count(), kElTreeStreamMaxDepth);
  other->Free();
}

// ---------------------------------------------------------------- hooks

class StyleHooks : public TObject {
 public:
  // The saver writes exactly 4 bytes and Load reads exactly 4 back. The stream would get out of
  // step if the two sizes differed.
  void Save(TObject*, TStream* stream, TElCellStyle* style) {
    std::int32_t color = style->TextColor();
    stream->WriteBuffer(&color, 4);
  }
  void Load(TObject*, TStream* stream, TElCellStyle* style) {
    std::int32_t color = 0;
    stream->ReadBuffer(&color, 4);
    style->SetTextColor(color);
  }
  // Reads the one byte that ItemSave wrote into each item record and stores it in the item's tag.
  void ItemLoad(TObject*, TStream* stream, TElTreeItem* item) {
    char mark = 0;
    stream->ReadBuffer(&mark, 1);
    item->SetTag(mark);
  }
  void ItemSave(TObject*, TStream* stream, TElTreeItem*) { stream->WriteBuffer("*", 1); }
};

TEST_F(TreeStreamTest, StylesAndItemsCarryWhatTheirHooksWrite) {
  StyleHooks hooks;
  tree->OnCellStyleSave = TCellStyleSaveEvent(&hooks, &StyleHooks::Save);
  tree->OnItemSave = TItemSaveEvent(&hooks, &StyleHooks::ItemSave);
  TElTreeItem* item = items->AddLastChild(nullptr, L"s");
  item->SetUseStyles(true);
  item->MainStyle()->SetTextColor(0x00ABCDEF);
  item->AddStyle()->SetTextColor(0x00123456);
  const std::string saved = Saved(tree);
  TTestTree* other = TObject::Create<TTestTree>(nullptr);
  // This tree has an item loader but no style loader, so the stored styles must be refused.
  other->OnItemLoad = TItemSaveEvent(&hooks, &StyleHooks::ItemLoad);
  try {
    Load(other, saved);
    ADD_FAILURE() << "styles read without their loader";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("styles without their loader"), std::string::npos) << e.Message();
  }
  other->OnCellStyleLoad = TCellStyleSaveEvent(&hooks, &StyleHooks::Load);
  Load(other, saved);
  TElTreeItem* loaded = other->Items()->GetItem(0);
  EXPECT_EQ(loaded->MainStyle()->TextColor(), 0x00ABCDEF);
  EXPECT_EQ(loaded->GetStyle(0)->TextColor(), 0x00123456);
  // The hook's '*' byte, which is 42, comes back as the tag.
  EXPECT_EQ(loaded->Tag(), '*');
  other->Free();
}

TEST_F(TreeStreamTest, AVirtualItemWritesNoTextsAndNoStyles) {
  tree->SetVirtualRaw(vlTextAndStyles);
  TElTreeItem* item = items->AddItem(nullptr);
  // In a virtual tree an item added this way holds no static data, so its texts and styles come
  // from handlers.
  EXPECT_FALSE(item->HasStaticData());
  item->SetUseStyles(true);
  const std::string saved = Saved(tree);
  Bytes expected;
  expected.I32(-13).Ansi("").Block(128, {}).I32(-1).Wide(L"").I32(0).B(0).I32(0);
  // Only the record's first 8 bytes (version and empty text) and everything after the 128-byte
  // block (8 + 128 = 136) are compared. The block itself is taken from the save.
  EXPECT_EQ(saved.substr(153), expected.data.substr(0, 8) + saved.substr(153 + 8, 128) + expected.data.substr(136));
  TTestTree* other = TObject::Create<TTestTree>(nullptr);
  Load(other, saved);
  // The flag follows the styles byte, which said there were none.
  EXPECT_FALSE(other->Items()->GetItem(0)->UseStyles());
  EXPECT_TREE_CONSISTENT(other);
  other->Free();
}

// ---------------------------------------------------------------- forms

class TTreeHolder : public TComponent {
 public:
  // The tree is created without an owner, so the holder frees it in its destructor.
  explicit TTreeHolder(TComponent* owner) : TComponent(owner), tree(TObject::Create<TTestTree>(nullptr)) {}
  ~TTreeHolder() override { tree->Free(); }
  TElTreeItems* Items() { return tree->Items(); }
  TTestTree* tree;
};

TEST_F(TreeStreamTest, TheItemsTravelInAFormAsTheirDataProperty) {
  // The static initialiser registers the published property once per process, even if the test
  // runs more than once.
  static const bool published = [] {
    Publish<TTreeHolder, TComponent>().Property("Items", &TTreeHolder::Items, nullptr);
    return true;
  }();
  (void)published;
  TTreeHolder empty(nullptr);
  empty.SetName("Holder");
  // For an empty tree the Items property writes no Data value at all.
  EXPECT_EQ(ComponentToText(&empty).find("Data"), std::string::npos) << "nothing for an empty tree";

  TTreeHolder holder(nullptr);
  holder.SetName("Holder");
  Populate(holder.tree);
  const std::string text = ComponentToText(&holder);
  EXPECT_NE(text.find("Items.Data = {"), std::string::npos) << text;
  TTreeHolder read(nullptr);
  ReadComponentText(text, &read, "TEST");
  // The tree read back from the form text must save to the same bytes as the original.
  EXPECT_EQ(Saved(read.tree), Saved(holder.tree));
  EXPECT_TREE_CONSISTENT(read.tree);
}

}  // namespace
