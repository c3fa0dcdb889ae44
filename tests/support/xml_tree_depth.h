// xml_tree_depth.h -- the deepest element nesting of a document TinyXML parsed, walked without
// recursion (so a very deep tree cannot overflow the stack of the test that measures it).
#pragma once
#include <tinyxml.h>

#include <algorithm>
#include <utility>
#include <vector>

inline int tree_depth(const TiXmlNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> open;
  for (const TiXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) open.push_back({c, 1});
  while (!open.empty()) {
    const auto [node, depth] = open.back();
    open.pop_back();
    if (!node->ToElement()) continue;
    deepest = std::max(deepest, depth);
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) open.push_back({c, depth + 1});
  }
  return deepest;
}
