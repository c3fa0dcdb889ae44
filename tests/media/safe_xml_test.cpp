// safe_xml_test.cpp -- the guarded XML reader: what reaches TinyXML and what is refused.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "media/media.h"
#include "support/headless.h"

namespace {

std::string write_temp(const std::string& name, const std::string& bytes) {
  std::string path = testing::TempDir() + "pipwold_xml_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

bool load_bytes(const std::string& name, const std::string& bytes) {
  TiXmlDocument document;
  bool ok = load_xml_file(write_temp(name, bytes).c_str(), document);
  EXPECT_EQ(ok, document.FirstChild() != nullptr) << name;
  return ok;
}

}  // namespace

TEST(SafeXml, GoodFileParses) {
  TiXmlDocument document;
  ASSERT_TRUE(load_xml_file(fixture_path("media/good.xml").c_str(), document));
  TiXmlElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Value(), "pipset");
  TiXmlElement* first = root->FirstChildElement("pipman");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->Attribute("name"), "Caf\xc3\xa9 & Co");
  EXPECT_STREQ(first->Attribute("pic"), "a>b.jpg");
  EXPECT_STREQ(first->FirstChildElement("bio")->FirstChild()->Value(), "<x><y><z>");
  ASSERT_NE(first->NextSiblingElement("pipman"), nullptr);
  EXPECT_STREQ(first->NextSiblingElement("pipman")->Attribute("name"), "Second");
}

struct FixtureCase {
  const char* file;
  const char* why;
};

const FixtureCase kRefusedFixtures[] = {
    {"media/no_such_file.xml", "missing"},
    {"media/truncated_utf8.xml", "text ends in a cut UTF-8 sequence (34 bytes)"},
    {"media/nul_byte.xml", "NUL byte"},
    {"media/syntax_error.xml", "unclosed element"},
    {"media/declaration_only.xml", "only \"<?xml \": no root element"},
};

// A refused file leaves the document empty, even one that held a parsed file before.
TEST(SafeXml, RefusedFilesLeaveAnEmptyDocument) {
  for (const FixtureCase& c : kRefusedFixtures) {
    TiXmlDocument document;
    ASSERT_TRUE(load_xml_file(fixture_path("media/good.xml").c_str(), document));
    EXPECT_FALSE(load_xml_file(fixture_path(c.file).c_str(), document)) << c.why;
    EXPECT_EQ(document.FirstChild(), nullptr) << c.why;
    EXPECT_EQ(document.RootElement(), nullptr) << c.why;
  }
}

struct BytesCase {
  const char* why;
  std::string bytes;
  bool accepted;
};

const BytesCase kUtf8Cases[] = {
    {"two-byte character", "<a>\xc3\xa9</a>", true},
    {"three-byte character", "<a>\xe2\x82\xac \xef\xbf\xbf</a>", true},
    {"four-byte character", "<a>\xf0\x9f\x8e\xb2</a>", true},
    {"U+10FFFF", "<a>\xf4\x8f\xbf\xbf</a>", true},
    {"byte-order mark", "\xef\xbb\xbf<a>x</a>", true},
    {"stray continuation byte", "<a>\x80</a>", false},
    {"overlong two-byte", "<a>\xc0\xaf</a>", false},
    {"overlong C1 lead", "<a>\xc1\xbf</a>", false},
    {"overlong three-byte", "<a>\xe0\x80\xaf</a>", false},
    {"overlong four-byte", "<a>\xf0\x80\x80\xaf</a>", false},
    {"surrogate", "<a>\xed\xa0\x80</a>", false},
    {"above U+10FFFF", "<a>\xf4\x90\x80\x80</a>", false},
    {"F5 lead", "<a>\xf5\x80\x80\x80</a>", false},
    {"FF byte", "<a>\xff</a>", false},
    {"cut before the next character", "<a>\xe2\x82</a>", false},
    {"cut in an attribute at the end", "<a b=\"\xe2", false},
    {"Latin-1 byte", "<a>caf\xe9</a>", false},
};

TEST(SafeXml, Utf8IsCheckedStrictly) {
  int row = 0;
  for (const BytesCase& c : kUtf8Cases)
    EXPECT_EQ(load_bytes("utf8_" + std::to_string(row++), c.bytes), c.accepted) << c.why;
}

const BytesCase kNestingCases[] = {
    {"deepest accepted nesting", nested(XML_MAX_DEPTH), true},
    {"one level too deep", nested(XML_MAX_DEPTH + 1), false},
    {"100000 nested elements", nested(100000), false},
    {"self-closing tags do not nest",
     "<r>" + [] { std::string s; for (int i = 0; i < 1000; ++i) s += "<b x='1'/>"; return s; }() + "</r>", true},
    {"markup inside comments, CDATA and attribute values is not counted",
     "<r><!-- " + nested(40) + " --><![CDATA[" + nested(40) + "]]><q v=\"" + std::string(40, '<') + "a>\"/>" +
         nested(XML_MAX_DEPTH - 1) + "</r>",
     true},
    {"declaration and processing instruction", "<?xml version=\"1.0\"?><?style x?><!DOCTYPE r><r/>", true},
    {"end tag with nothing open", "</a><a/>", false},
    {"comment never closed", "<r><!-- x </r>", false},
    {"start tag never closed", "<r><a b=\"></r>", false},
};

TEST(SafeXml, NestingIsLimited) {
  int row = 0;
  for (const BytesCase& c : kNestingCases)
    EXPECT_EQ(load_bytes("nest_" + std::to_string(row++), c.bytes), c.accepted) << c.why;
}

TEST(SafeXml, SizeIsCapped) {
  std::string at_cap = "<a>" + std::string(XML_MAX_BYTES - 7, ' ') + "</a>";
  ASSERT_EQ(static_cast<long>(at_cap.size()), XML_MAX_BYTES);
  EXPECT_TRUE(load_bytes("at_cap", at_cap));
  EXPECT_FALSE(load_bytes("over_cap", at_cap + " "));
}

TEST(SafeXml, SyntaxErrorsAndEmptyFilesAreRefused) {
  EXPECT_FALSE(load_bytes("empty", ""));
  EXPECT_FALSE(load_bytes("comment_only", "<!-- nothing -->"));
  EXPECT_FALSE(load_bytes("mismatched", "<a><b></a></b>"));
  EXPECT_FALSE(load_bytes("bad_attribute", "<a b=c\"d\"/>"));
}
