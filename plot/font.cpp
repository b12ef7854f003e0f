#include "plot/font.h"

#include <string>
#include <unordered_map>

#ifdef ADIABAT_HAVE_CAIRO
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#endif

namespace adiabat {

namespace {

// DejaVu Sans's advance widths of the printable ASCII characters in
// thousandths of the font size, regular and bold (its 2048 units per em,
// rounded), for a build without cairo. Any other character counts as the
// font size.
constexpr unsigned short kRegularAdvance[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr unsigned short kBoldAdvance[95] = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365, 696, 696, 696,
    696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580, 1000, 774, 762, 734, 830, 683,
    683, 821, 837, 372, 372, 775, 637, 995, 837, 850, 733, 850, 770, 720, 682, 812, 774, 1103, 771,
    724, 725, 457, 365, 457, 838, 500, 500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665,
    343, 1042, 712, 687, 716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838};

double tableAdvance(const char* bytes, std::size_t length, bool bold) {
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (length != 1 || c < 0x20 || c >= 0x7F) return 1.0;
  return (bold ? kBoldAdvance : kRegularAdvance)[c - 0x20] / 1000.0;
}

#ifdef ADIABAT_HAVE_CAIRO

// The font at a size of 1000, unhinted, so that advances are the font's own.
constexpr double kMeasureSize = 1000.0;

struct MeasuredFont {
  cairo_scaled_font_t* font = nullptr;
  std::unordered_map<std::string, double> advances;

  explicit MeasuredFont(bool bold) {
    cairo_font_face_t* face =
        cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, kMeasureSize, kMeasureSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    font = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    // Only DejaVu Sans itself: fontconfig would otherwise give another face.
    bool dejavu = false;
    if (cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS &&
        cairo_font_face_get_type(cairo_scaled_font_get_font_face(font)) == CAIRO_FONT_TYPE_FT) {
      if (FT_Face ft = cairo_ft_scaled_font_lock_face(font)) {
        dejavu = ft->family_name && std::strcmp(ft->family_name, "DejaVu Sans") == 0;
        cairo_ft_scaled_font_unlock_face(font);
      }
    }
    if (!dejavu) {
      cairo_scaled_font_destroy(font);
      font = nullptr;
    }
  }
  ~MeasuredFont() {
    if (font) cairo_scaled_font_destroy(font);
  }

  double advance(const char* bytes, std::size_t length) {
    const std::string key(bytes, length);
    const auto at = advances.find(key);
    if (at != advances.end()) return at->second;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(font, key.c_str(), &extents);
    const double width = extents.x_advance / kMeasureSize;
    advances.emplace(key, width);
    return width;
  }
};

// cairo's and fontconfig's caches given back at the end, after the fonts,
// so that a leak checker sees no memory of theirs left.
struct CairoRelease {
  ~CairoRelease() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

MeasuredFont& measured(bool bold) {
  releaseCairoAtExit();
  static MeasuredFont regular(false), heavy(true);
  return bold ? heavy : regular;
}

#endif

}  // namespace

void releaseCairoAtExit() {
#ifdef ADIABAT_HAVE_CAIRO
  static CairoRelease release;
#endif
}

bool fontMeasured() {
#ifdef ADIABAT_HAVE_CAIRO
  return measured(false).font && measured(true).font;
#else
  return false;
#endif
}

double characterAdvance(const char* bytes, std::size_t length, bool bold) {
#ifdef ADIABAT_HAVE_CAIRO
  if (fontMeasured()) return measured(bold).advance(bytes, length);
#endif
  return tableAdvance(bytes, length, bold);
}

}  // namespace adiabat
