// safe_xml_test.cpp -- the guarded XML reader: what reaches TinyXML and what is refused.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "media/media.h"
#include "support/xml_tree_depth.h"
#include "support/headless.h"

namespace {

// Writes XML texts byte for byte to temporary files and loads them through load_xml_file, checking
// the parsed tree on success and the emptied document, line and reason on refusal. The cases sit
// in tables that the tests loop over. The last part sets two readings of one text side by side:
// xml_nesting_bound gives the gate's count and tinyxml_depth the tree TinyXML builds, and the
// count must not be the smaller. tinyxml_depth goes around the gate, so it is given shallow texts
// only.
std::string write_temp(const std::string& name, const std::string& bytes) {
  std::string path = testing::TempDir() + "pipwold_xml_" + name;
  // Binary mode keeps line ends and NUL bytes exactly as the case spells them, which the line
  // numbers and encoding checks depend on.
  FILE* f = fopen(path.c_str(), "wb");
  // An ASSERT_ macro returns without a value and cannot be used in a function that returns a
  // string, so the failure is recorded here and the null file is skipped below.
  EXPECT_NE(f, nullptr);
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

// Gives depth elements, one inside the other, with no root around them: nested(2) is
// <a><a></a></a>. Callers that wrap it in <r> add one level.
std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Also checks on every call that the result and the document agree: a load that succeeds leaves a
// first child, a refused one leaves none. The document is local, so a test that wants the content
// has to load the file itself.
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
  // The bio's markup characters must arrive as one text node, not as child elements.
  EXPECT_STREQ(first->FirstChildElement("bio")->FirstChild()->Value(), "<x><y><z>");
  ASSERT_NE(first->NextSiblingElement("pipman"), nullptr);
  EXPECT_STREQ(first->NextSiblingElement("pipman")->Attribute("name"), "Second");
}

// A line of 0 goes with refusals that have no place to point to, such as a missing file or an
// element still open at the end.
struct FixtureCase {
  const char* file;
  int line;
  const char* why;
};

const FixtureCase kRefusedFixtures[] = {
    {"media/no_such_file.xml", 0, "missing or unreadable"},
    {"media/nul_byte.xml", 1, "NUL byte"},
    {"media/syntax_error.xml", 3, "not well-formed XML (mismatched tag)"},
    {"media/declaration_only.xml", 1,
     "not well-formed XML (XML declaration never closed, or with other than ASCII outside its quotes)"},
    // The 34 bytes that make TinyXML read past its buffer reach it as whole Latin-1 characters.
    {"media/truncated_utf8.xml", 0, "not well-formed XML (element never closed)"},
};

// A refused file leaves the document empty, even one that held a parsed file before, and says why.
TEST(SafeXml, RefusedFilesLeaveAnEmptyDocumentAndAReason) {
  for (const FixtureCase& c : kRefusedFixtures) {
    TiXmlDocument document;
    ASSERT_TRUE(load_xml_file(fixture_path("media/good.xml").c_str(), document));
    // A new refusal for each row, so a reason left by the row before cannot make this one pass.
    XmlRefusal refusal;
    EXPECT_FALSE(load_xml_file(fixture_path(c.file).c_str(), document, &refusal)) << c.file;
    EXPECT_EQ(document.FirstChild(), nullptr) << c.file;
    EXPECT_EQ(document.RootElement(), nullptr) << c.file;
    EXPECT_EQ(refusal.line, c.line) << c.file;
    EXPECT_EQ(refusal.what, c.why) << c.file;
  }
}

struct BytesCase {
  const char* why;
  std::string bytes;
  bool accepted;
};

struct EncodingCase {
  const char* why;
  std::string bytes;
  std::string text;     // the root element's text as loaded
  std::string warning;  // the console line, "{file}" for the file's name; "" for none
};

const std::string LATIN1_DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
// The shared end of the warnings for text that is not valid UTF-8; the three escaped bytes are a
// dash in UTF-8.
const std::string CONVERTED = " \xe2\x80\x94 read as Windows-1252 (Latin-1) and converted to UTF-8\n";

const EncodingCase kEncodingCases[] = {
    {"UTF-8", "<a>Ch\xc3\xa2teau</a>", "Ch\xc3\xa2teau", ""},
    {"UTF-8 with a byte-order mark", "\xef\xbb\xbf<a>\xc3\x86lfric</a>", "\xc3\x86lfric", ""},
    {"four-byte character and U+10FFFF", "<a>\xf0\x9f\x8e\xb2\xf4\x8f\xbf\xbf</a>",
     "\xf0\x9f\x8e\xb2\xf4\x8f\xbf\xbf", ""},
    {"Latin-1 without a declaration", "<a>Ch\xe2teau</a>", "Ch\xc3\xa2teau",
     "{file}:1: not valid UTF-8" + CONVERTED},
    {"Latin-1 with its declaration", LATIN1_DECLARATION + "<a>\xc6lfric</a>", "\xc3\x86lfric",
     "{file}: text in ISO-8859-1 \xe2\x80\x94 converted to UTF-8\n"},
    {"Windows-1252 quotes and euro sign", "<a>\x93\x80 5\x94</a>", "\xe2\x80\x9c\xe2\x82\xac 5\xe2\x80\x9d",
     "{file}:1: not valid UTF-8" + CONVERTED},
    {"the line of the first byte that is not UTF-8", "<a>\r\n\n\xe9</a>", "\xc3\xa9",
     "{file}:3: not valid UTF-8" + CONVERTED},
    {"declared Latin-1 but saved as UTF-8", LATIN1_DECLARATION + "<a>Ch\xc3\xa2teau</a>",
     "Ch\xc3\xa2teau", "{file}: declares ISO-8859-1 but its text is UTF-8 \xe2\x80\x94 read as UTF-8\n"},
    {"declared Latin-1, plain ASCII", LATIN1_DECLARATION + "<a>Keep</a>", "Keep", ""},
    {"overlong form", "<a>\xc0\xaf</a>", "\xc3\x80\xc2\xaf", "{file}:1: not valid UTF-8" + CONVERTED},
    {"surrogate", "<a>\xed\xa0\x80</a>", "\xc3\xad\xc2\xa0\xe2\x82\xac", "{file}:1: not valid UTF-8" + CONVERTED},
    // The sequence TinyXML would read past its buffer on becomes three whole characters.
    {"text cut inside a character", "<a>x\xe2\x82</a>", "x\xc3\xa2\xe2\x80\x9a", "{file}:1: not valid UTF-8" + CONVERTED},
};

TEST(SafeXml, EncodingsAreConvertedToUtf8WithOneWarning) {
  int row = 0;
  for (const EncodingCase& c : kEncodingCases) {
    const std::string path = write_temp("enc_" + std::to_string(row++), c.bytes);
    TiXmlDocument document;
    testing::internal::CaptureStdout();
    const bool ok = load_xml_file(path.c_str(), document);
    // The capture ends before the first ASSERT_, because a failed one leaves the test and would
    // otherwise leave stdout captured. Only the load runs in between, so the text is the loader's
    // own.
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << c.why;
    ASSERT_NE(document.RootElement()->GetText(), nullptr) << c.why;
    EXPECT_EQ(document.RootElement()->GetText(), c.text) << c.why;
    std::string warning = c.warning;
    // Puts the real path in place of "{file}", which is six characters long and has to stand at
    // the start of the warning.
    if (!warning.empty()) warning.replace(0, 6, path);
    EXPECT_EQ(console, warning) << c.why;
  }
}

// Character references decode to UTF-8 even where the declaration still names Latin-1.
TEST(SafeXml, ReferencesDecodeToUtf8UnderALatin1Declaration) {
  TiXmlDocument document;
  ASSERT_TRUE(load_bytes("latin_ref", LATIN1_DECLARATION + "<a>&#233;&#xC9;\xe9</a>"));
  // load_bytes keeps its document to itself, so the same bytes are written and loaded again to
  // look at the text. Decimal 233 and the raw byte e9 both give c3 a9, and hexadecimal C9 gives c3
  // 89.
  ASSERT_TRUE(load_xml_file(write_temp("latin_ref", LATIN1_DECLARATION + "<a>&#233;&#xC9;\xe9</a>").c_str(),
                            document));
  EXPECT_STREQ(document.RootElement()->GetText(), "\xc3\xa9\xc3\x89\xc3\xa9");
}

struct RefusalCase {
  const char* why;
  std::string bytes;
  int line;
  std::string what;
};

const RefusalCase kRefusals[] = {
    {"NUL byte", std::string("<a>\n\nx\0y</a>", 12), 3, "NUL byte"},
    {"UTF-16 little-endian", std::string("\xff\xfe<\0a\0/\0>\0", 10), 0, "UTF-16 text (save the file as UTF-8)"},
    {"UTF-16 big-endian", std::string("\xfe\xff\0<\0a\0/\0>", 10), 0, "UTF-16 text (save the file as UTF-8)"},
    {"mismatched tag", "<a>\n<b>\n</a>\n</b>", 3, "not well-formed XML (mismatched tag)"},
    {"element never closed", "<a>\n<b/>", 0, "not well-formed XML (element never closed)"},
    {"repeated attribute", "<a>\n<b x='1' x='2'/></a>", 2, "not well-formed XML (bad element or repeated attribute)"},
    {"attribute without quotes that holds one", "<a b=c\"d\"/>", 1, "not well-formed XML (bad attribute)"},
    {"empty file", "", 0, "no element in the file"},
    {"comment only", "<!-- nothing -->", 0, "no element in the file"},
    {"too deep", "<r>\n" + nested(XML_MAX_DEPTH), 2, "elements nested deeper than 32"},
    {"end tag with nothing open", "</a><a/>", 1, "not well-formed XML (end tag without a start tag)"},
    {"comment never closed", "<r>\n<!-- x </r>", 2, "not well-formed XML (comment never closed)"},
    {"start tag never closed", "<r><a b=\"></r>", 1, "not well-formed XML (tag never closed)"},
    {"broken character reference", "<r>\n&#12</r>", 2, "not well-formed XML (broken character reference)"},
    // Whether TinyXML takes a no-break space for a blank depends on the locale: never guess.
    {"a declaration with a Latin-1 blank", "<?xml version=\"1.0\"\xc2\xa0?>\n<r/>", 1,
     "not well-formed XML (XML declaration never closed, or with other than ASCII outside its quotes)"},
    // TinyXML would take minutes over the 450,000 attributes a 4 MiB file can hold.
    {"too many attributes", "<r>\n<a" + repeat(" b=''", XML_MAX_ATTRIBUTES + 1) + "/></r>", 2,
     "an element with more than 256 attributes"},
};

TEST(SafeXml, EveryRefusalSaysWhereAndWhy) {
  int row = 0;
  for (const RefusalCase& c : kRefusals) {
    TiXmlDocument document;
    XmlRefusal refusal;
    EXPECT_FALSE(load_xml_file(write_temp("why_" + std::to_string(row++), c.bytes).c_str(), document, &refusal))
        << c.why;
    EXPECT_EQ(refusal.line, c.line) << c.why;
    EXPECT_EQ(refusal.what, c.what) << c.why;
  }
}

// The limit is tested from both sides: XML_MAX_DEPTH levels load and one more is refused. In the
// comment and CDATA row, <r> and the nested elements inside it come to exactly the limit, so
// counting even one hidden tag as open would refuse it. The row with the most attributes numbers
// their names, because a repeated name is a refusal of its own.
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
    {"most attributes", "<r" + [] { std::string s; for (int i = 0; i < XML_MAX_ATTRIBUTES; ++i) s += " a" + std::to_string(i) + "='x=y'"; return s; }() + "/>", true},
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
  // The 7 is the length of "<a>" and "</a>" together, so the text is exactly XML_MAX_BYTES long.
  // The space added for the second load comes after the root element, where XML allows it, so size
  // is the only reason to refuse.
  std::string at_cap = "<a>" + std::string(XML_MAX_BYTES - 7, ' ') + "</a>";
  ASSERT_EQ(static_cast<long>(at_cap.size()), XML_MAX_BYTES);
  EXPECT_TRUE(load_bytes("at_cap", at_cap));
  EXPECT_FALSE(load_bytes("over_cap", at_cap + " "));
}


// ---- Readings where TinyXML and a gate could part ------------------------------------------

int tinyxml_depth(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return tree_depth(&document);
}

// Each hides `levels` nested elements inside <r> from a gate that reads the text its own way.
struct Hiding {
  const char* how;
  // A plain function pointer is enough, because none of the lambdas in the table captures
  // anything.
  std::string (*make)(int levels);
};

// Take the ';' row with n = 1: <r><a>&#</a>#1;&#<b>#1;</a></r>. Read naively, </a> closes the
// element at once and <b> later balances the last </a>, so the depth stays at 2 for any n. TinyXML
// takes "&#</a>#1;" as one character, so the element stays open and the next one nests inside it.
const Hiding kHidings[] = {
    // "<#" begins no name: TinyXML reads an unknown item up to the first '>', quotes or not.
    {"a '<' that begins no name, with a quote",
     [](int n) { return "<r><# x=\">" + nested(n) + "\"></r>"; }},
    // TinyXML reads a declaration's version value in quotes, end tags and all.
    {"an XML declaration inside an element",
     [](int n) {
       // Read naively, the declaration ends at the '>' inside the quotes and </a> closes the
       // element. The second half puts a <b> in the quotes so that such a reading still sees as
       // many start tags as end tags.
       return "<r>" + repeat("<a><?xml version=\"x></a>\"?>", n) + repeat("<?xml version=\"x><b>\"?></a>", n) + "</r>";
     }},
    {"a declaration in capitals", [](int n) {
       // The same construction with capitals and single quotes, for a reader that looks for
       // lower-case "xml" or double quotes alone.
       return "<r>" + repeat("<a><?XML Version='x></a>'?>", n) + repeat("<?XML Version='x><b>'?></a>", n) + "</r>";
     }},
    // TinyXML reads "&#" up to the next ';' and takes the digits before it.
    {"a character reference that runs on to a later ';'",
     [](int n) { return "<r>" + repeat("<a>&#</a>#1;", n) + repeat("&#<b>#1;</a>", n) + "</r>"; }},
    {"a hexadecimal reference in an attribute value",
     [](int n) { return "<r>" + repeat("<a v=\"&#x\"></a>x41;\">", n) + repeat("</a>", n) + "</r>"; }},
};

// 41 levels pass a 32-level gate that reads these the naive way; the gate refuses them now.
TEST(SafeXml, HiddenNestingIsCounted) {
  for (const Hiding& h : kHidings) {
    const std::string text = h.make(41);
    ASSERT_EQ(tinyxml_depth(text), 42) << h.how;  // the construction really nests 41 deep in <r>
    // A negative bound carries no depth, so it stands in as 1000 and passes; the load below must
    // then refuse the text.
    EXPECT_GE(xml_nesting_bound(text) < 0 ? 1000 : xml_nesting_bound(text), 42) << h.how;
    EXPECT_FALSE(load_bytes("hidden", text)) << h.how;
  }
}

// 50,000 hidden levels would overflow TinyXML's stack; they never reach it.
TEST(SafeXml, FiftyThousandHiddenLevelsAreRefused) {
  // tinyxml_depth is left out here, since parsing these texts directly would run into the overflow
  // itself.
  for (const Hiding& h : kHidings) EXPECT_FALSE(load_bytes("hidden_deep", h.make(50000))) << h.how;
}

// The gate's count is never below the depth TinyXML builds, for the readings that could part.
TEST(SafeXml, GateBoundsTinyXmlDepth) {
  const std::string texts[] = {
      "<r><!x '>'><a><b/></a></r>",
      "<r><?pi x='>'?><a><b/></a></r>",
      "<r>< a><b/></r>",
      "<r><\xef\xbb\xbf a x='1'><b/></a></r>",
      "<r><\x7f><b/></\x7f></r>",
      "<r><?xml foo='></r>'?><b/></r>",
      "<r><?xml versionx='></r>'?><b/></r>",
      "<r><?xml version=a'></r>'?><b/></r>",
      "<r><![CDATA[</r>]]><b/></r>",
      "<r><!--></r>--><b/></r>",
      "<r a='/'><b c=d/><e f=\">\"><g/></e></r>",
      "<r>&#233;&#xE9;&#;&#x;<a/></r>",
  };
  for (const std::string& text : texts) {
    const int bound = xml_nesting_bound(text);
    // Without a depth from the gate there is nothing to compare. A bound above the real depth is
    // allowed; one below it would let deeper trees through than the limit says.
    if (bound >= 0) {
      EXPECT_GE(bound, tinyxml_depth(text)) << text;
    }
  }
}
