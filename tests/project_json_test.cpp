/*
 * Pages and sketchbooks are written as JSON text and read back through parseBook. Some tests pin
 * the exact text: key order, which empty fields are left out, and null against empty. Others
 * encode, parse and encode again, expecting the same bytes, so a value lost in either direction
 * shows up. The last ones feed hand-written input to the reader, to fix what it tolerates and what
 * it refuses. A lone page arrives in the book's page member with Pages null, while a sketchbook
 * fills Pages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "project/project_file.h"
#include "project_fixture.h"

using namespace tarn;
using namespace projtest;

namespace {

// A page with a stroke of every kind and every field set somewhere.
Doc richPage() {
  // The values are picked to be easy to lose: negative offsets, characters that need escaping, and
  // lists and byte fields that are empty but not null. A new field should get a non-default value
  // here, or the round-trip tests cannot notice when it is dropped.
  Doc d = page(64, 48);
  d.Selected = Bytes::of(std::string_view("sel"));
  d.UndoTail = 5;
  d.Mask[1] = Bytes::of(std::string_view("mask-one"));
  // Empty but not null, unlike slot 3, which stays null. The two are written differently and must
  // come back different.
  d.Mask[2] = Bytes(ByteVec{});
  d.Section = "Cap. <1> & \"2\"";
  d.Spread = true;
  d.Folded[3] = true;
  d.ExtraFx = 2;
  d.Place[1] = {-5, 7, 120};
  d.Mix[2] = 12;
  d.Clip[1] = d.Protect[2] = d.Blink[0] = true;
  d.Alt[0] = {255, 0, 128, 255};
  d.Title = "Hoja 01\n";
  d.Note = "nota \u2028 línea";
  d.Star = true;
  d.Palette = Slice<RGBA>({{1, 2, 3, 4}, {5, 6, 7, 8}});
  d.Fx = 3;
  d.PaperType = 2;
  d.Seconds = 3600;
  d.Still[1] = d.Skip[2] = d.Hidden[0] = true;
  d.Group[1] = "a/b";
  d.Thumb = Bytes(ByteVec{0, 1, 2, 250, 255});
  d.Base = Bytes(ByteVec{});

  // The coordinates cover the number forms: a negative fraction, 1e-7 in exponent form, a third
  // with its full run of digits, and 1e20, which is written as a plain integer too long for 64
  // bits.
  Stroke pen = penStroke(2, {{1.5, -2.25, 0.5}, {8192, -8192, 1}, {1e-7, 0.1, 0}, {1.0 / 3, 1e20, 0.75}});
  pen.Wiggle = 3;
  pen.Rough = 1;
  pen.Mode = 1;
  pen.Erase = true;
  pen.Lock = true;
  pen.Symmetric = true;
  pen.Restrict = Bytes::of(std::string_view("restrict"));

  Stroke nib = penStroke(1, {{3, 4, 0.25}});
  nib.Nib = goodNib();
  nib.Nib->Tip = Bytes(ByteVec(4096, 9));
  nib.Lean = 30;

  Stroke caption;
  caption.Caption = "Hola <mundo>";
  caption.Pt = 24;
  caption.Anchor = {10, -3};
  caption.Raster = Bytes::of(std::string_view("png-text"));
  caption.Layer = 2;
  caption.Size = 1;

  Stroke frames;
  // The null in the middle has to keep its place, or "f3" would move from index 2 to index 1.
  frames.Variants = Slice<Bytes>({Bytes::of(std::string_view("f1")), Bytes(), Bytes::of(std::string_view("f3"))});
  frames.Raster = Bytes::of(std::string_view("f0"));
  frames.Layer = 0;
  frames.Size = 2;

  Stroke raster;
  raster.Raster = Bytes::of(std::string_view("raster"));
  // Runs and Points are empty lists here but null on other strokes, so both spellings, [] and
  // null, go through the round trip.
  raster.Runs = Slice<tarn::Run>::emptyList();
  raster.Points = Slice<P>::emptyList();
  raster.Layer = 1;
  raster.Size = 3;

  Stroke fill;
  fill.Runs = Slice<tarn::Run>({{0, 0, 64}, {3, 47, 4}});
  fill.Ink = {9, 9, 9, 128};
  fill.Layer = 0;
  fill.Size = 4;
  fill.Brush = 24;

  d.Strokes = Slice<Stroke>({pen, nib, caption, frames, raster, fill});
  return d;
}

std::string encodedText(const Doc& d) { return text(encodeDoc(d)); }

Result<Book> parseText(const std::string& s) { return parseBook(span(s)); }

}  // namespace

TEST(ProjectJson, DocKeysFollowTheDeclarationOrder) {
  Doc d = page(16, 16);
  std::string s = encodedText(d);
  std::string nulls;
  // One null for each of the 256 mask slots, joined by commas. Unset slots are written out, so the
  // array has its full length.
  for (int i = 0; i < 256; i++) nulls += i ? ",null" : "null";
  EXPECT_TRUE(s.starts_with("{\"UndoTail\":0,\"Mask\":[" + nulls + "],\"Section\":\"\",\"Spread\":false,\"Folded\":[false,"))
      << s.substr(0, 200);
  EXPECT_TRUE(s.ends_with("false],\"Strokes\":null,\"Base\":null}\n")) << s.substr(s.size() - 80);
  // Every key, in order.
  const char* keys[] = {"UndoTail", "Mask", "Section", "Spread", "Folded", "ExtraFx", "Place", "Mix", "Clip",
                        "Protect", "Blink", "Alt", "Title", "Note", "Date", "Star", "Palette", "Fx", "PaperType",
                        "Seconds", "Still", "Skip", "Group", "Thumb", "Count", "Names", "Opacity", "Order",
                        "BaseOpacity", "W", "H", "Delay", "Paper", "Hidden", "Strokes", "Base"};
  size_t at = 0;
  for (const char* k : keys) {
    // The search starts just after the previous match, so a key that exists but sits too early is
    // not found. Strokes is null on this page, which keeps stroke keys from matching by accident.
    size_t p = s.find("\"" + std::string(k) + "\":", at);
    ASSERT_NE(p, std::string::npos) << k;
    at = p + 1;
  }
  EXPECT_NE(s.find("\"Place\":[{\"X\":0,\"Y\":0,\"Scale\":0},"), std::string::npos);
  EXPECT_NE(s.find("\"Palette\":null,\"Fx\":0"), std::string::npos);
  EXPECT_NE(s.find("\"Thumb\":null,\"Count\":3,\"Names\":[\"Boceto\",\"Color\",\"Tinta\",\"\","), std::string::npos);
  // This works as a check for compact output only because no text on the fixture page contains a
  // space.
  EXPECT_EQ(s.find(' '), std::string::npos);
  EXPECT_EQ(s.find("Selected"), std::string::npos);  // omitted when empty
}

// The bare stroke shows which keys disappear when empty: Nib, Lean, Symmetric, Restrict, Caption,
// Pt, Variants and Raster. Anchor, Brush, Lock and Runs are still written at zero or null. The
// full stroke sets the optional ones to fix their position among the others.
TEST(ProjectJson, StrokeFieldsAndOmittedEmpties) {
  Doc d = page(16, 16);
  Stroke bare;
  bare.Layer = 1;
  bare.Size = 2;
  Stroke full = penStroke(2, {{1, 2, 0.5}});
  full.Nib = goodNib();
  full.Lean = 5;
  full.Symmetric = true;
  // The single byte 0x72 splits into the 6-bit groups 28 and 32, which gives "cg" plus two padding
  // signs.
  full.Restrict = Bytes::of(std::string_view("r"));
  full.Caption = "c";
  full.Pt = 9;
  // A list with one null element is not empty, so the key stays and reads [null].
  full.Variants = Slice<Bytes>({Bytes()});
  full.Raster = Bytes::of(std::string_view("x"));
  full.Runs = Slice<tarn::Run>::emptyList();
  d.Strokes = Slice<Stroke>({bare, full});
  std::string s = encodedText(d);
  EXPECT_NE(s.find("\"Strokes\":[{\"Anchor\":{\"X\":0,\"Y\":0},\"Brush\":0,\"Lock\":false,\"Runs\":null,"
                   "\"Ink\":{\"R\":0,\"G\":0,\"B\":0,\"A\":0},\"Layer\":1,\"Size\":2,\"Wiggle\":0,\"Rough\":0,"
                   "\"Mode\":0,\"Seed\":0,\"Erase\":false,\"Points\":null},"),
            std::string::npos);
  EXPECT_NE(s.find("{\"Nib\":{\"Name\":\"Pluma\",\"Style\":3,\"Width\":6,\"Flow\":80,\"Grain\":0,\"Spacing\":10,"
                   "\"Rotation\":0,\"Flat\":100,\"Velocity\":0,\"Tilt\":0,\"PressureWidth\":50,\"PressureFlow\":40,"
                   "\"Tooth\":0,\"Mid\":50,\"Pigment\":{\"R\":200,\"G\":10,\"B\":10,\"A\":255}},\"Lean\":5,"
                   "\"Symmetric\":true,\"Restrict\":\"cg==\",\"Caption\":\"c\",\"Pt\":9,\"Anchor\":{\"X\":0,\"Y\":0},"
                   "\"Variants\":[null],\"Raster\":\"eA==\",\"Brush\":0,\"Lock\":false,\"Runs\":[],"),
            std::string::npos);
  EXPECT_NE(s.find("\"Points\":[{\"X\":1,\"Y\":2,\"V\":0.5}]}]"), std::string::npos);
}

TEST(ProjectJson, PageRoundTripIsByteIdentical) {
  Doc d = richPage();
  ByteVec once = encodeDoc(d);
  auto b = parseBook(once);
  ASSERT_TRUE(b) << b.error().msg;
  // Without a "Pages" key the list stays null, which tells a single page from a sketchbook.
  EXPECT_TRUE(b->Pages.isNull());
  EXPECT_TRUE(b->page == d);
  // Size alone reads zero for both null and empty, so each field is tested for both.
  EXPECT_TRUE(b->page.Mask[2].empty() && !b->page.Mask[2].isNull());
  EXPECT_TRUE(b->page.Mask[3].isNull());
  EXPECT_TRUE(b->page.Base.empty() && !b->page.Base.isNull());
  EXPECT_TRUE(b->page.Strokes[4].Runs.empty() && !b->page.Strokes[4].Runs.isNull());
  EXPECT_TRUE(b->page.Strokes[0].Runs.isNull());
  EXPECT_EQ(b->page.Strokes[0].Points[3].Y, 1e20);
  // Encoding the parsed page again compares the text itself, so it does not depend on what Doc's
  // equality looks at.
  EXPECT_EQ(encodeDoc(b->page), once);
}

TEST(ProjectJson, SketchbookRoundTripIsByteIdentical) {
  Book book;
  book.Back = Bytes::of(std::string_view("back"));
  book.Binding = 2;
  book.Pages = Slice<Doc>({richPage(), page(32, 16)});
  book.Index = 1;
  book.Notebook = true;
  book.Name = "Mi cuaderno ✎";
  ByteVec once = encodeBookRecord(book);
  std::string s = text(once);
  // The book's own page is at its defaults, so Selected is left out and UndoTail follows Jacket
  // directly. Its remaining keys come before "Pages", and Index, Notebook and Name close the
  // record.
  EXPECT_TRUE(s.starts_with("{\"Back\":\"YmFjaw==\",\"Binding\":2,\"Jacket\":null,\"UndoTail\":0,\"Mask\":[null,"));
  EXPECT_NE(s.find("\"Strokes\":null,\"Base\":null,\"Pages\":[{\"Selected\":\"c2Vs\",\"UndoTail\":5,"), std::string::npos);
  EXPECT_TRUE(s.ends_with("}],\"Index\":1,\"Notebook\":true,\"Name\":\"Mi cuaderno ✎\"}\n"));
  auto b = parseBook(once);
  ASSERT_TRUE(b) << b.error().msg;
  ASSERT_EQ(b->Pages.size(), 2u);
  EXPECT_TRUE(b->Pages[0] == book.Pages[0]);
  EXPECT_EQ(b->Index, 1);
  EXPECT_TRUE(b->Notebook);
  EXPECT_EQ(b->Name, book.Name);
  EXPECT_EQ(encodeBookRecord(*b), once);
}

TEST(ProjectJson, KeysMatchInAnyCaseAndUnknownKeysAreIgnored) {
  std::string s = R"({"w":32,"H":20,"DELAY":9,"extra":{"deep":[1,{"x":null},"s",true]},"names":["a","b"],)"
                  R"("Mas\u212A":[null,"AAE="],"ſtar":true,"strokes":[{"pOiNtS":[{"x":1,"y":2,"v":0.5,"q":1}],)"
                  R"("layer":1,"ink":{"r":1,"g":2,"b":3,"a":4},"runs":[{"x":1,"y":2,"end":3}],"nib":{"name":"n"}}],)"
                  R"("place":[{"x":1,"y":-1,"scale":50}],"INDEX":0,"notebook":false,"Unknown":null})";
  auto b = parseText(s);
  ASSERT_TRUE(b) << b.error().msg;
  const Doc& d = b->page;
  EXPECT_EQ(d.W, 32);
  EXPECT_EQ(d.H, 20);
  EXPECT_EQ(d.Delay, 9);
  EXPECT_EQ(d.Names[1], "b");
  EXPECT_EQ(d.Mask[1], Bytes(ByteVec{0, 1}));
  EXPECT_TRUE(d.Star);
  ASSERT_EQ(d.Strokes.size(), 1u);
  const Stroke& st = d.Strokes[0];
  EXPECT_EQ(st.Points[0], (P{1, 2, 0.5}));
  EXPECT_EQ(st.Layer, 1);
  EXPECT_EQ(st.Ink, (RGBA{1, 2, 3, 4}));
  EXPECT_EQ(st.Runs[0], (tarn::Run{1, 2, 3}));
  ASSERT_TRUE(st.Nib);
  EXPECT_EQ(st.Nib->Name, "n");
  EXPECT_EQ(d.Place[0], (Placement{1, -1, 50}));
}

TEST(ProjectJson, ReaderFollowsTheDecodingRules) {
  // Accepted inputs and what they give.
  auto b = parseText("null");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->page.W, 0);

  std::string longNames = "[";
  for (int i = 0; i < 300; i++) longNames += (i ? ",\"n" : "\"n") + std::to_string(i) + "\"";
  // Of the 300 names the first 256 are kept and the rest are dropped without an error. An array
  // that is too short leaves the later slots at their defaults, so Folded[1] is false. Null is
  // accepted for an array, and -0 for an integer.
  b = parseText("{\"Names\":" + longNames + "],\"Folded\":[true],\"W\":-0,\"Opacity\":null,\"Palette\":[],\"Thumb\":\"\"}");
  ASSERT_TRUE(b) << b.error().msg;
  EXPECT_EQ(b->page.Names[255], "n255");
  EXPECT_TRUE(b->page.Folded[0]);
  EXPECT_FALSE(b->page.Folded[1]);
  EXPECT_EQ(b->page.W, 0);
  EXPECT_TRUE(b->page.Palette.empty() && !b->page.Palette.isNull());
  EXPECT_TRUE(b->page.Thumb.empty() && !b->page.Thumb.isNull());

  // Floats in any decimal form, integers too long for 64 bits included.
  b = parseText(R"({"Strokes":[{"Points":[{"X":1E2,"Y":-2.50e-1,"V":5},{"X":100000000000000000000,"Y":-0.0,"V":1e-400}]}]})");
  ASSERT_TRUE(b) << b.error().msg;
  EXPECT_EQ(b->page.Strokes[0].Points[0], (P{100, -0.25, 5}));
  EXPECT_EQ(b->page.Strokes[0].Points[1].X, 1e20);
  // -0.0 compares equal to 0, so only the sign bit shows that the minus survived.
  EXPECT_TRUE(std::signbit(b->page.Strokes[0].Points[1].Y));

  // Refused inputs.
  const char* bad[] = {
      "", "not json", "[]", "5", "\"doc\"", "{\"W\":", "{\"W\":32} x", "{\"W\":32,}",
      "{\"W\":1.5}", "{\"W\":1e3}", "{\"W\":\"32\"}", "{\"W\":9223372036854775808}", "{\"W\":100000000000000000000}",
      "{\"Star\":1}", "{\"Title\":5}", "{\"Mask\":\"x\"}", "{\"Mask\":[5]}", "{\"Thumb\":\"Zg=\"}", "{\"Thumb\":[1]}",
      "{\"Paper\":{\"R\":256}}", "{\"Paper\":{\"R\":-1}}", "{\"Paper\":[]}", "{\"Strokes\":{}}", "{\"Strokes\":[5]}",
      "{\"Strokes\":[{\"Points\":[{\"X\":\"1\"}]}]}", "{\"Strokes\":[{\"Points\":[{\"X\":1e400}]}]}",
      "{\"Strokes\":[{\"Nib\":5}]}", "{\"Strokes\":[{\"Variants\":\"AA==\"}]}", "{\"Pages\":[5]}", "{\"Index\":true}",
      "{\"Place\":[{\"Scale\":0.5}]}", "{\"Strokes\":[{\"Runs\":[{\"End\":\"3\"}]}]}",
  };
  // Integer fields refuse fractions and exponents, even 1e3, which is a whole number.
  // 9223372036854775808 is one more than a signed 64-bit integer holds, and colour channels stop
  // at 0 and 255. Text after the closing brace, a trailing comma, short base64 padding and values
  // of the wrong type fail as well.
  for (const char* s : bad) {
    auto r = parseText(s);
    EXPECT_FALSE(r) << s;
    if (!r) {
      // Syntax, type and range errors share one message, so callers cannot tell them apart by it.
      EXPECT_EQ(r.error().msg, "Archivo ilegible");
    }
  }
}
