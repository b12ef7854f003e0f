// An XML document read back into its elements, for the tests of the SVG
// output: elements, attributes in either quote, character data and the five
// predefined entities; the prolog, comments and whitespace between elements
// are skipped, so that a test reads the document and not its layout.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace adiabat_test {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order, unescaped
  std::vector<XmlElement> children;
  std::string text;  // the character data directly inside, whitespace-only runs left out

  // An attribute's value; "" when the element has none of that name.
  std::string attribute(const std::string& key) const {
    for (const auto& [name, value] : attributes)
      if (name == key) return value;
    return "";
  }
  bool has(const std::string& key) const {
    for (const auto& attribute : attributes)
      if (attribute.first == key) return true;
    return false;
  }
  // An attribute read as a number; NaN when it is missing.
  double number(const std::string& key) const {
    return has(key) ? std::strtod(attribute(key).c_str(), nullptr) : NAN;
  }

  // This element and every one inside it, in document order.
  std::vector<const XmlElement*> all() const {
    std::vector<const XmlElement*> out = {this};
    for (const XmlElement& child : children) {
      std::vector<const XmlElement*> inner = child.all();
      out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
  }
  // The first element in document order that `match` takes, or null.
  const XmlElement* find(const std::function<bool(const XmlElement&)>& match) const {
    for (const XmlElement* element : all())
      if (match(*element)) return element;
    return nullptr;
  }
  // The first element with this name and attribute value, or null.
  const XmlElement* find(const std::string& element, const std::string& key, const std::string& value) const {
    return find([&](const XmlElement& e) { return e.name == element && e.attribute(key) == value; });
  }
};

class XmlReader {
 public:
  explicit XmlReader(const std::string& text) : text_(text) {}

  // The root element; a malformed document fails the test.
  XmlElement document() {
    skipMisc();
    XmlElement root = element();
    skipMisc();
    if (at_ != text_.size()) fail("text after the root element");
    return root;
  }

 private:
  void fail(const std::string& why) {
    if (!failed_) ADD_FAILURE() << "malformed XML at byte " << at_ << ": " << why;
    failed_ = true;
    at_ = text_.size();
  }
  bool startsWith(const char* prefix) const { return text_.compare(at_, std::strlen(prefix), prefix) == 0; }
  void skipSpace() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_])) ++at_;
  }
  // Whitespace, the prolog, processing instructions and comments.
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!--")) {
        skipPast("-->");
      } else {
        return;
      }
    }
  }
  void skipPast(const char* end) {
    const std::size_t found = text_.find(end, at_);
    if (found == std::string::npos) return fail(std::string("no ") + end);
    at_ = found + std::strlen(end);
  }
  std::string name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && !std::strchr(" \t\r\n/>=", text_[at_])) ++at_;
    if (at_ == start) fail("a name expected");
    return text_.substr(start, at_ - start);
  }
  std::string unescaped(std::size_t from, std::size_t to) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = from; i < to;) {
      if (text_[i] != '&') {
        out += text_[i++];
        continue;
      }
      bool known = false;
      for (const auto& [entity, c] : kEntities)
        if (text_.compare(i, std::strlen(entity), entity) == 0) {
          out += c;
          i += std::strlen(entity);
          known = true;
          break;
        }
      if (!known) {
        at_ = i;
        fail("an unknown entity");
        return out;
      }
    }
    return out;
  }
  XmlElement element() {
    XmlElement e;
    if (!startsWith("<")) {
      fail("an element expected");
      return e;
    }
    ++at_;
    e.name = name();
    for (;;) {
      skipSpace();
      if (startsWith("/>")) {
        at_ += 2;
        return e;
      }
      if (startsWith(">")) {
        ++at_;
        break;
      }
      std::string key = name();
      skipSpace();
      if (!startsWith("=")) {
        fail("'=' expected");
        return e;
      }
      ++at_;
      skipSpace();
      const char quote = at_ < text_.size() ? text_[at_] : '\0';
      if (quote != '"' && quote != '\'') {
        fail("a quoted value expected");
        return e;
      }
      const std::size_t end = text_.find(quote, at_ + 1);
      if (end == std::string::npos) {
        fail("an unended value");
        return e;
      }
      e.attributes.emplace_back(key, unescaped(at_ + 1, end));
      at_ = end + 1;
    }
    for (;;) {
      if (failed_) return e;
      if (startsWith("</")) {
        at_ += 2;
        if (name() != e.name) fail("</" + e.name + "> expected");
        skipSpace();
        if (!startsWith(">")) fail("'>' expected");
        ++at_;
        return e;
      }
      if (startsWith("<!--")) {
        skipPast("-->");
      } else if (startsWith("<")) {
        e.children.push_back(element());
      } else {
        const std::size_t end = text_.find('<', at_);
        if (end == std::string::npos) {
          fail("</" + e.name + "> missing");
          return e;
        }
        const std::string data = unescaped(at_, end);
        if (data.find_first_not_of(" \t\r\n") != std::string::npos) e.text += data;
        at_ = end;
      }
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

inline XmlElement readXml(const std::string& text) { return XmlReader(text).document(); }

}  // namespace adiabat_test
