// The main window as data: its controls, their places in twips and their
// settings, in the stored order (earlier controls lie on top where they
// overlap). Both toolkits build their widgets from this table alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

enum class ControlId {
  Form1,
  Text4,
  Text3,
  Frame1,
  Command4,
  Command2,
  Command1,
  Text7,
  Text6,
  Text5,
  Text2,
  Text1,
  Label1Element3,
  Label1Element2,
};

enum class ControlKind { Frame, Label, TextField, Button };

// A place in twips (1/1440 inch) of the window's client area.
struct TwipsRect {
  int Left;
  int Top;
  int Width;
  int Height;
};

// The window's text colour for results, as the platform encodes it:
// 0x00BBGGRR, here pure blue.
inline constexpr std::uint32_t kBlueTextBgr = 0x00FF0000;

struct FontSpec {
  std::string_view Face;
  double PointSize;
  int Charset;  // 238: Central European
  bool Bold;
  bool Italic;
};

// The large font of the number fields and their captions.
inline constexpr FontSpec kLargeFont{"Arial", 14.25, 238, false, false};

// The frame and the buttons: the 8-point size of the classic dialog font, in
// the face of the large font, which every system has or matches in metrics.
inline constexpr FontSpec kDialogFont{"Arial", 8.0, 238, false, false};

// The three long result lines: their longest texts overflow the fields at
// 8 points in this face, and fit at 7.5.
inline constexpr FontSpec kLineFont{"Arial", 7.5, 238, false, false};

// The window's fonts by what they are for; kFonts holds their specs in this
// order.
enum class FontRole { Large, Dialog, Line };
inline constexpr std::array<FontSpec, 3> kFonts{kLargeFont, kDialogFont, kLineFont};

struct ControlSpec {
  ControlId Id;
  std::string_view Name;  // the control's name, "Text1"; "Label1(2)" for array elements
  ControlKind Kind;
  ControlId Parent;                 // Form1 or Frame1
  TwipsRect Place;                  // in client-area twips: Frame1's origin is the client origin
  std::string_view StartText;       // the text or caption at start
  std::string_view AccessibleName;  // what the control holds, for screen readers
  int MaxLength;                    // characters the user can type; 0: no limit
  bool ReadOnly;
  bool Centred;
  bool BlueText;
  bool LargeFont;
  bool TabStop;
  bool KeepsSelection;  // selection stays shown without the focus
  int TabIndex;
};

struct FormSpec {
  std::string_view Caption;
  TwipsRect ClientPlace;  // on the screen: left, top from its top-left corner
};

extern const FormSpec kForm;
extern const std::array<ControlSpec, 13> kControls;

const ControlSpec& Control(ControlId id);

// Where the control stands in kControls.
std::size_t ControlIndex(ControlId id);

// The tab stops in tab-index order: where Tab moves the focus, cyclically.
// The first gets the focus at start.
std::array<ControlId, 3> TabCycle();

// The font a control shows its text in, and its spec.
FontRole FontRoleOf(const ControlSpec& control);
const FontSpec& FontOf(const ControlSpec& control);

// Twips to device pixels at the given dots per inch, rounded to nearest.
int TwipsToPixels(int twips, int dotsPerInch);

}  // namespace ui
