/*
 * Paints the plots' elements into a PNG or PDF through cairo, and hands SVG to its own writer. A
 * group pushes a changed copy of the current style and closing it pops that copy, so an element
 * starts from what the groups around it set. Shapes and texts become a cairo path in canvas units,
 * which one shared routine fills and strokes. The bytes reach the caller's file through a callback
 * that keeps the first error. Finishing destroys the drawing context, so it must come after the
 * last drawing call.
 */
#include "plot/cairo_canvas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plot/font.h"
#include "plot/svg.h"

#ifdef ADIABAT_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace adiabat {

FigureFormat figureFormat(const std::string& name) {
  auto ends = [&](const char* lower, const char* upper) {
    const std::size_t n = std::strlen(lower);
    // The name must be longer than the ending, so ".png" alone is SVG, and so is a mixed case such
    // as "a.Png".
    return name.size() > n && (name.compare(name.size() - n, n, lower) == 0 || name.compare(name.size() - n, n, upper) == 0);
  };
  if (ends(".png", ".PNG")) return FigureFormat::png;
  if (ends(".pdf", ".PDF")) return FigureFormat::pdf;
  return FigureFormat::svg;
}

const char* formatName(FigureFormat format) {
  switch (format) {
    case FigureFormat::svg: return "SVG";
    case FigureFormat::png: return "PNG";
    case FigureFormat::pdf: return "PDF";
  }
  // Reached only by a value that is none of the enumerators.
  return "SVG";
}

// A figure in mm has 96 units to the inch, so 300 / 96 = 3.125 pixels per unit: 192 units, two
// inches, become 600 pixels.
double pngPixelsPerUnit(const CanvasSize& size) { return size.millimetres ? 300.0 / 96.0 : 1.0; }

#ifdef ADIABAT_HAVE_CAIRO

bool cairoBuilt() { return true; }

namespace {

struct Colour {
  bool none = true;
  double r = 0.0, g = 0.0, b = 0.0;
};

// Reads "none", "white" or six hex digits after '#', scaling each byte to 0..1: "#FF8000" gives 1,
// 128 / 255 = 0.502 and 0. An empty value counts as "none".
Colour colourOf(const char* text, std::size_t size) {
  const std::string value(text, size);
  Colour c;
  if (value == "none" || value.empty()) return c;
  c.none = false;
  if (value == "white") {
    c.r = c.g = c.b = 1.0;
  } else if (value.size() == 7 && value[0] == '#') {
    const long rgb = std::strtol(value.c_str() + 1, nullptr, 16);
    c.r = ((rgb >> 16) & 0xFF) / 255.0;
    c.g = ((rgb >> 8) & 0xFF) / 255.0;
    c.b = (rgb & 0xFF) / 255.0;
  }
  return c;  // black, and any other name
}

// Picks the numbers out of any text by stepping over each character that cannot start one: "10,20
// 30,40" gives 10, 20, 30, 40 and "rotate(-90 5 6)" gives -90, 5, 6.
std::vector<double> numbersOf(const char* text) {
  std::vector<double> numbers;
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(v);
    p = end;
  }
  return numbers;
}

// What an element inherits from the groups around it.
struct Style {
  // Without attributes a shape is filled black and not stroked, as in SVG.
  Colour fill{false, 0.0, 0.0, 0.0};
  Colour stroke;
  double stroke_width = 1.0;
  std::vector<double> dash;
  double font_size = 12.0;
  bool bold = false;
  int anchor = 0;  // start, middle, end
};

// The file is borrowed, not closed here, and must stay open as long as cairo may still write to
// it.
class CairoCanvas final : public Canvas {
 public:
  CairoCanvas(FigureFormat format, const CanvasSize& size, std::FILE* file) : format_(format), file_(file) {
    releaseCairoAtExit();
    if (format == FigureFormat::png) {
      const double ppu = pngPixelsPerUnit(size);
      // Rounded up so that a part of a pixel at the edge is kept: 100.5 units at 3.125 make
      // 314.06, hence 315 pixels.
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(size.width * ppu)),
                                            static_cast<int>(std::ceil(size.height * ppu)));
      cr_ = cairo_create(surface_);
      // From here on all drawing is in canvas units, for PNG as for PDF.
      cairo_scale(cr_, ppu, ppu);
    } else {
      // Points, 72 to the inch, of a canvas of CSS pixels, 96 to the inch.
      const double ppu = 72.0 / 96.0;
      // The surface keeps `this` for its writes, so the canvas must stay at its address while the
      // surface lives.
      surface_ = cairo_pdf_surface_create_for_stream(writeTo, this, size.width * ppu, size.height * ppu);
      cr_ = cairo_create(surface_);
      cairo_scale(cr_, ppu, ppu);
    }
    cairo_font_options_t* options = cairo_font_options_create();
    // Without this, text advances may be rounded to whole device pixels, and widths would no
    // longer scale evenly with the font size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    // The root style lies at the bottom of the stack and is never popped, so there is always a
    // style to inherit from.
    Style root;
    root.font_size = size.font_size;
    styles_.push_back(root);
  }
  ~CairoCanvas() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  void open(const char* name, std::initializer_list<Attribute> attributes) override {
    // Copied before the group's attributes are applied, so that closing the group brings the outer
    // style back untouched.
    Style style = styles_.back();
    bool hidden = std::strcmp(name, "g") != 0;
    take(style, attributes);
    styles_.push_back(style);
    hidden_.push_back(hidden);
  }
  void close() override {
    // The root has no entry in hidden_, which is therefore one shorter than styles_; both must be
    // pushed and popped together. A close too many does nothing.
    if (styles_.size() > 1) {
      styles_.pop_back();
      hidden_.pop_back();
    }
  }
  void element(const char* name, std::initializer_list<Attribute> attributes) override {
    // The element's own attributes change this copy only and end with it.
    Style style = styles_.back();
    take(style, attributes);
    const std::string kind = name;
    if (kind == "rect") {
      cairo_rectangle(cr_, number(attributes, "x"), number(attributes, "y"), number(attributes, "width"),
                      number(attributes, "height"));
      paint(style, true);
    } else if (kind == "line") {
      cairo_move_to(cr_, number(attributes, "x1"), number(attributes, "y1"));
      cairo_line_to(cr_, number(attributes, "x2"), number(attributes, "y2"));
      // A line encloses nothing, so an inherited fill is ignored.
      paint(style, false);
    } else if (kind == "polyline" || kind == "polygon") {
      const std::vector<double> p = numbersOf(text(attributes, "points").c_str());
      // Takes the numbers in pairs; an odd one at the end is dropped.
      for (std::size_t i = 0; i + 1 < p.size(); i += 2)
        i == 0 ? cairo_move_to(cr_, p[i], p[i + 1]) : cairo_line_to(cr_, p[i], p[i + 1]);
      if (kind == "polygon") cairo_close_path(cr_);
      // An open polyline is filled too, as if closed, unless its fill is "none".
      paint(style, true);
    } else if (kind == "circle") {
      // Keeps cairo from joining the circle to an earlier current point with a line.
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, number(attributes, "cx"), number(attributes, "cy"), number(attributes, "r"), 0.0, 2.0 * M_PI);
      paint(style, true);
    }
  }
  void text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content) override {
    if (std::strcmp(name, "text") != 0) return;  // a tooltip
    for (bool hidden : hidden_)
      if (hidden) return;
    Style style = styles_.back();
    take(style, attributes);
    // Saved and restored so that a rotation ends with this text.
    cairo_save(cr_);
    const double x = number(attributes, "x"), y = number(attributes, "y");
    const std::string turn = text(attributes, "transform");
    if (!turn.empty()) {
      const std::vector<double> r = numbersOf(turn.c_str());  // rotate(angle cx cy)
      if (r.size() == 3) {
        // Moves the centre to the origin, turns, and moves it back, so the text turns about (cx,
        // cy). SVG's angle is in degrees, cairo's in radians.
        cairo_translate(cr_, r[1], r[2]);
        cairo_rotate(cr_, r[0] * M_PI / 180.0);
        cairo_translate(cr_, -r[1], -r[2]);
      }
    }
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, style.font_size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, content.c_str(), &extents);
    // Cairo starts a text at the given point, so the anchor becomes a shift to the left: an
    // advance of 40 starts 20 earlier for "middle" and 40 earlier for "end".
    const double shift = style.anchor == 1 ? extents.x_advance / 2.0 : style.anchor == 2 ? extents.x_advance : 0.0;
    cairo_move_to(cr_, x - shift, y);
    // The text is drawn as outlines, so that it takes its fill and stroke from paint like any
    // shape.
    cairo_text_path(cr_, content.c_str());
    paint(style, true);
    cairo_restore(cr_);
  }
  std::string finish() override {
    // A second call must not touch the context and surface already released.
    if (finished_) return "";
    finished_ = true;
    cairo_destroy(cr_);
    cr_ = nullptr;
    if (format_ == FigureFormat::png) {
      const cairo_status_t status = cairo_surface_write_to_png_stream(surface_, writeTo, this);
      // An errno already stored by writeTo is more exact than cairo's status and is kept.
      if (status != CAIRO_STATUS_SUCCESS && error_ == 0) error_ = status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO;
    } else {
      // Finishing the surface writes out the rest of the PDF, so its status is asked for only
      // afterwards.
      cairo_surface_finish(surface_);
      if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS && error_ == 0) error_ = EIO;
    }
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return "";
  }
  int writeError() const override { return error_; }

 private:
  static cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
    CairoCanvas* self = static_cast<CairoCanvas*>(closure);
    // After a failure nothing more is written, and the first errno stays.
    if (self->error_ != 0) return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, self->file_) != length) {
      // fwrite need not set errno, hence the fallback to EIO: 0 would mean success.
      self->error_ = errno != 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // The result points into the caller's list and is valid only during that call.
  static const Attribute* find(std::initializer_list<Attribute> attributes, const char* name) {
    for (const Attribute& a : attributes)
      if (std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
  }
  static double number(std::initializer_list<Attribute> attributes, const char* name) {
    const Attribute* a = find(attributes, name);
    if (!a) return 0.0;
    // A number is used at full precision, not as its two-decimal text.
    return a->text ? std::strtod(std::string(a->text, a->size).c_str(), nullptr) : a->value;
  }
  static std::string text(std::initializer_list<Attribute> attributes, const char* name) {
    const Attribute* a = find(attributes, name);
    return a ? std::string(a->chars(), a->size) : std::string();
  }

  // Changes only what the attributes name and leaves the rest inherited; names that are not about
  // style, such as "x" or "id", are passed over.
  static void take(Style& style, std::initializer_list<Attribute> attributes) {
    for (const Attribute& a : attributes) {
      const std::string name = a.name, value(a.chars(), a.size);
      if (name == "fill") {
        style.fill = colourOf(a.chars(), a.size);
      } else if (name == "stroke") {
        style.stroke = colourOf(a.chars(), a.size);
      } else if (name == "stroke-width") {
        style.stroke_width = a.text ? std::strtod(value.c_str(), nullptr) : a.value;
      } else if (name == "stroke-dasharray") {
        style.dash = numbersOf(value.c_str());
      } else if (name == "font-size") {
        style.font_size = a.text ? std::strtod(value.c_str(), nullptr) : a.value;
      } else if (name == "font-weight") {
        style.bold = value == "bold";
      } else if (name == "text-anchor") {
        style.anchor = value == "middle" ? 1 : value == "end" ? 2 : 0;
      }
    }
  }

  void paint(const Style& style, bool fillable) {
    if (fillable && !style.fill.none) {
      cairo_set_source_rgb(cr_, style.fill.r, style.fill.g, style.fill.b);
      // Filling uses up the path, so it is preserved when a stroke is to follow. The stroke comes
      // second and lies over the fill's edge.
      style.stroke.none ? cairo_fill(cr_) : cairo_fill_preserve(cr_);
    }
    if (!style.stroke.none) {
      cairo_set_source_rgb(cr_, style.stroke.r, style.stroke.g, style.stroke.b);
      cairo_set_line_width(cr_, style.stroke_width);
      // Set for every stroke, also when empty, or a solid line would keep the dashes of the one
      // before.
      cairo_set_dash(cr_, style.dash.empty() ? nullptr : style.dash.data(), static_cast<int>(style.dash.size()), 0.0);
      cairo_stroke(cr_);
    }
    // Drops a path that was neither filled nor stroked, which would otherwise join the next
    // element's.
    cairo_new_path(cr_);
  }

  FigureFormat format_;
  std::FILE* file_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<Style> styles_;
  // One flag for each open group, true when it is not a "g"; text inside such a group is not
  // drawn.
  std::vector<bool> hidden_;
  bool finished_ = false;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<Canvas> figureCanvas(FigureFormat format, const CanvasSize& size, std::FILE* file) {
  if (format == FigureFormat::svg) return std::make_unique<SvgWriter>(size, file);
  return std::make_unique<CairoCanvas>(format, size, file);
}

#else

bool cairoBuilt() { return false; }

std::unique_ptr<Canvas> figureCanvas(FigureFormat format, const CanvasSize& size, std::FILE* file) {
  if (format == FigureFormat::svg) return std::make_unique<SvgWriter>(size, file);
  // Only SVG can be had here, so callers must expect null for the other formats.
  return nullptr;
}

#endif

}  // namespace adiabat
