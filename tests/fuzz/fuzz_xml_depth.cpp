// fuzz_xml_depth.cpp -- differential: the XML gate's nesting count is never below the depth of the
// tree TinyXML builds from the same text; TinyXML runs on a thread with a 512 MiB stack, so a text
// the gate undercounts shows up as a deeper tree, not as a crash of the target.
#include <pthread.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "media/media.h"
#include "support/xml_tree_depth.h"

namespace {

constexpr size_t BIG_STACK = 512u << 20;

struct Job {
  const std::string* text;
  int depth;
};

void* parse_and_measure(void* arg) {
  Job* job = static_cast<Job*>(arg);
  TiXmlDocument* document = new TiXmlDocument();
  document->Parse(job->text->c_str(), nullptr, TIXML_ENCODING_UTF8);
  job->depth = tree_depth(document);
  delete document;  // TinyXML frees the tree recursively too: keep that on the big stack
  return nullptr;
}

int tinyxml_depth_on_big_stack(const std::string& text) {
  Job job = {&text, 0};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, BIG_STACK);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, parse_and_measure, &job) != 0) abort();
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return job.depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  if (!xml_text_from_bytes(bytes, text, nullptr, nullptr)) return 0;
  const int bound = xml_nesting_bound(text);
  if (bound >= 0) {
    const int depth = tinyxml_depth_on_big_stack(text);
    if (depth > bound) {
      fprintf(stderr, "XML gate counted %d levels, TinyXML built %d\n", bound, depth);
      abort();
    }
  }
  // The real entry point, on the ordinary stack: whatever it accepts is within the cap.
  TiXmlDocument document;
  if (parse_xml_bytes(bytes, "fuzz.xml", document) && tree_depth(&document) > XML_MAX_DEPTH) abort();
  clear_load_problems();
  return 0;
}
