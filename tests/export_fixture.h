#pragma once
// Pages with exact pixel layers for the export and import tests, archives
// taken apart, and the open project compared before and after a refusal.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "export/zip_archive.h"
#include "project/pages.h"
#include "project_fixture.h"
#include "tools_fixture.h"

struct ExportTest : ToolsTest {
  // A folder of this test's own: tests running side by side never share a file.
  projtest::TempDir scratch;
  // Every entry of an archive, by name, in the archive's order.
  static std::vector<std::pair<std::string, tarn::ByteVec>> entries(const tarn::ByteVec& zip);
  static std::map<std::string, tarn::ByteVec> entryMap(const tarn::ByteVec& zip) {
    auto v = entries(zip);
    return {v.begin(), v.end()};
  }
  static tarn::Image decoded(const tarn::ByteVec& b) {
    auto im = tarn::codec::decode(b);
    EXPECT_TRUE(im) << (im ? "" : im.error().msg);
    return im ? *im : tarn::Image();
  }
  // What a refused import must leave as it was.
  struct Snapshot {
    tarn::Doc doc = tarn::engine.doc;
    size_t pages = tarn::book.pages.size();
    std::string name = tarn::book.bookName;
    bool dirty = tarn::engine.dirty;
    tarn::Image shown = ToolsTest::page();
    void expectSame() const {
      EXPECT_TRUE(tarn::engine.doc == doc);
      EXPECT_EQ(tarn::book.pages.size(), pages);
      EXPECT_EQ(tarn::book.bookName, name);
      EXPECT_EQ(tarn::engine.dirty, dirty);
      EXPECT_TRUE(ToolsTest::page() == shown);
    }
  };
};
