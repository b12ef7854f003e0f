#include "plot/svg.h"

#include <cerrno>
#include <cstring>

#include "sweep/utf8.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The bytes that are not copied as they are: the five XML special
// characters, control characters other than tab and line breaks, and every
// byte of a multibyte character, which is checked first.
struct EscapeTable {
  bool escape[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 256; ++c)
      escape[c] = c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c >= 0x80 ||
                  (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
  }
};
constexpr EscapeTable kEscapeTable;

bool needsEscape(char c) { return kEscapeTable.escape[static_cast<unsigned char>(c)]; }

}  // namespace

// The length of the UTF-8 sequence at [p, end) when it is a character XML
// allows, else 0: no overlong form, surrogate, code beyond U+10FFFF, U+FFFE or U+FFFF.
std::size_t xmlCharacterLength(const unsigned char* p, const unsigned char* end) {
  if (p[0] < 0x80) return 0;
  const Utf8Sequence sequence = utf8Sequence(p, end);
  if (sequence.length == 0 || sequence.well_formed != sequence.length) return 0;
  if (p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;
  return sequence.length;
}

namespace {

void appendEscaped(std::string& out, const char* text, std::size_t size) {
  const char* end = text + size;
  while (text < end) {
    const char* plain = text;
    while (plain < end && !needsEscape(*plain)) ++plain;
    out.append(text, plain);
    if (plain == end) return;
    text = plain + 1;
    switch (*plain) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(*plain) < 0x80) {
          out += '?';  // control characters other than tab and line breaks are not allowed in XML
        } else if (std::size_t length = xmlCharacterLength(reinterpret_cast<const unsigned char*>(plain),
                                                           reinterpret_cast<const unsigned char*>(end))) {
          out.append(plain, length);
          text = plain + length;
        } else {
          out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not part of such a character
        }
    }
  }
}

// The document goes out to its file in pieces of about this size.
constexpr std::size_t kSpillSize = 1 << 16;

}  // namespace

std::string xmlEscape(const std::string& text) {
  std::string out;
  appendEscaped(out, text.data(), text.size());
  return out;
}

Attribute::Attribute(const char* name, double value) : name(name), text(nullptr), value(value) {
  size = static_cast<std::size_t>(writeFixed(number, number + sizeof number, value, 2) - number);
}

SvgWriter::SvgWriter(double width, double height, std::FILE* file) : SvgWriter(CanvasSize{width, height}, file) {}

SvgWriter::SvgWriter(const CanvasSize& size, std::FILE* file) : file_(file) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string box = "0 0 ";
  appendFixed(box, size.width, 2);
  box += ' ';
  appendFixed(box, size.height, 2);
  const std::string font = shortestText(size.font_size);
  if (size.millimetres) {
    const std::string width = fixedText(size.width / kPixelsPerMillimetre, 2) + "mm";
    const std::string height = fixedText(size.height / kPixelsPerMillimetre, 2) + "mm";
    open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                 {"width", width},
                 {"height", height},
                 {"viewBox", box},
                 {"font-family", "sans-serif"},
                 {"font-size", font}});
    return;
  }
  open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
               {"width", size.width},
               {"height", size.height},
               {"viewBox", box},
               {"font-family", "sans-serif"},
               {"font-size", font}});
}

void SvgWriter::put() {
  if (write_error_ == 0 && !out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size())
    write_error_ = errno != 0 ? errno : EIO;
  out_.clear();
}

void SvgWriter::spill() {
  if (file_ && out_.size() >= kSpillSize) put();
}

void SvgWriter::start(const char* name, std::initializer_list<Attribute> attributes) {
  spill();
  out_.append(open_.size() * 2, ' ');
  out_ += '<';
  out_ += name;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    appendEscaped(out_, attribute.chars(), attribute.size);
    out_ += '"';
  }
}

void SvgWriter::open(const char* name, std::initializer_list<Attribute> attributes) {
  start(name, attributes);
  out_ += ">\n";
  open_.push_back(name);
}

void SvgWriter::close() {
  out_.append((open_.size() - 1) * 2, ' ');
  out_ += "</";
  out_ += open_.back();
  out_ += ">\n";
  open_.pop_back();
}

void SvgWriter::element(const char* name, std::initializer_list<Attribute> attributes) {
  start(name, attributes);
  out_ += "/>\n";
}

void SvgWriter::text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content) {
  start(name, attributes);
  out_ += '>';
  appendEscaped(out_, content.data(), content.size());
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string SvgWriter::finish() {
  while (!open_.empty()) close();
  if (!file_) return std::move(out_);
  put();
  return "";
}

}  // namespace adiabat
