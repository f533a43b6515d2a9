// The main window, created in this process and driven through its messages
// as the system would drive it: clicks, typed characters and keys go through
// the same loop step (IsDialogMessage first) as in the program.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "renumbering/renumbering.h"
#include "ui/form.h"
#include "ui/shown_texts.h"
#include "ui/texts.h"
#include "ui/win32/line_fit.h"
#include "ui/win32/main_window.h"
#include "ui/win32/stacking.h"
#include "ui/win32/utf16.h"

namespace ui::win32 {
namespace {

// Each test gets a window of its own and works on it from outside: keys and characters are posted
// to the controls and Pump delivers them, so a test reads a field only after a helper has pumped.
// A quit request ends nothing here; it is only noted in quit_.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs once per test, so Register has to return true again when several tests share a process.
    // A failed ASSERT here keeps the test body from running on a null handle.
    ASSERT_TRUE(MainWindow::Register(GetModuleHandleW(nullptr)));
    window_ = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
    ASSERT_NE(window_->Handle(), nullptr);
    ShowWindow(window_->Handle(), SW_SHOWNORMAL);
    UpdateWindow(window_->Handle());
    // Key posts to whatever GetFocus returns for this thread, so the window is brought to the
    // front and its start-up messages are drained before a test begins.
    SetForegroundWindow(window_->Handle());
    Pump();
  }

  void TearDown() override {
    window_.reset();
    Pump();
  }

  HWND Main() const { return window_->Handle(); }
  HWND Handle(ControlId id) const { return window_->ControlHandle(id); }

  // Delivers every queued message as the program's loop does.
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // PeekMessageW returns nonzero for WM_QUIT too, unlike GetMessageW, which ends its loop with
      // 0. The message belongs to no window, so it is recorded for the exit tests and not
      // dispatched.
      if (message.message == WM_QUIT) {
        quit_ = true;
        continue;
      }
      DispatchFor(Main(), message);
    }
  }

  std::wstring WindowText(HWND window) const {
    // One character more than the text, for the terminating null that GetWindowTextW writes. It
    // returns the count without the null, so "0814" takes a buffer of 5 and is cut back to 4, and
    // an empty text ends as an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  std::wstring TextOf(ControlId id) const { return WindowText(Handle(id)); }

  // A key pressed and released on the control with the focus.
  void Key(WPARAM virtualKey) {
    // Read once, before posting: the key-down may move the focus, and the key-up still has to go
    // to the control that got the key-down.
    HWND focus = GetFocus();
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    // The low word is the repeat count and the scan code starts at bit 16; the key-up adds bits 30
    // and 31, for a key that was down and is now released. Tab, scan code 0x0F, gives 0x000F0001
    // and then 0xC00F0001.
    PostMessageW(focus, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(focus, WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
    Pump();
  }

  void ShiftTab() {
    BYTE keys[256];
    GetKeyboardState(keys);
    // Posted key messages don't touch the keyboard state, where the dialog manager looks for Shift
    // to choose the direction. The high bit means pressed; it is cleared again below, or every
    // later Tab would go backwards.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    Key(VK_TAB);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  }

  // Characters typed into a control, after the focus is put there.
  void Type(ControlId id, std::wstring_view characters) {
    SetFocus(Handle(id));
    for (wchar_t character : characters) {
      // Posted as finished characters, without key-downs, one message for each UTF-16 unit. They
      // go in at the caret or replace the selection, so a caller that wants the old text gone
      // selects it first or uses Retype.
      PostMessageW(Handle(id), WM_CHAR, static_cast<WPARAM>(character), 1);
    }
    Pump();
  }

  // Replaces the whole text of an input field by typing over it.
  void Retype(ControlId id, std::wstring_view characters) {
    SetFocus(Handle(id));
    // Selects everything, and the backspace then deletes it through the control's own typing path.
    // On an empty field it changes nothing, and with no characters to type the field is left
    // empty.
    SendMessageW(Handle(id), EM_SETSEL, 0, -1);
    PostMessageW(Handle(id), WM_CHAR, VK_BACK, 1);
    Pump();
    Type(id, characters);
  }

  void Click(ControlId id) {
    // Sent, not posted, so the button's handler has finished on return. The pump afterwards picks
    // up what the handler left in the queue, such as the WM_QUIT that the exit test waits for.
    SendMessageW(Handle(id), BM_CLICK, 0, 0);
    Pump();
  }

  // The texts stand in the order of kControls, so an index into this vector is also an index into
  // that table.
  std::vector<std::wstring> AllTexts() const {
    std::vector<std::wstring> texts;
    for (const ControlSpec& control : kControls) texts.push_back(TextOf(control.Id));
    return texts;
  }

  void ExpectShows(const renumbering::ConversionResult& result) {
    // The conversion gives narrow strings and the controls hold UTF-16, hence Widen. These are
    // EXPECTs, so one wrong field does not hide the others.
    EXPECT_EQ(TextOf(ControlId::Text3), Widen(result.OldUtoLine));
    EXPECT_EQ(TextOf(ControlId::Text4), Widen(result.NewUtoLine));
    EXPECT_EQ(TextOf(ControlId::Text2), Widen(result.NewPrefix));
    EXPECT_EQ(TextOf(ControlId::Text7), Widen(result.NewLocalNumber));
    EXPECT_EQ(TextOf(ControlId::Text5), Widen(result.InfoLine));
  }

  LONG Style(HWND window) const { return GetWindowLongW(window, GWL_STYLE); }

  std::unique_ptr<MainWindow> window_;
  // Set by Pump and not cleared again; it starts false for each test because gtest builds a new
  // fixture object every time.
  bool quit_ = false;
};

TEST_F(WindowTest, StartsWithTheStoredTextsAndTheFocusInTheFirstTabStop) {
  EXPECT_EQ(WindowText(Main()), L"Slovenské telekomunikácie - Prečíslovanie  1.júl 2001");
  for (const ControlSpec& control : kControls) {
    SCOPED_TRACE(std::string(control.Name));
    // Read in two ways: as the system holds it, in UTF-16, and through the window's own Text,
    // which has to give back the stored narrow string unchanged.
    EXPECT_EQ(TextOf(control.Id), Widen(control.StartText));
    EXPECT_EQ(window_->Text(control.Id), control.StartText);
  }
  EXPECT_EQ(GetFocus(), Handle(ControlId::Text1));
}

TEST_F(WindowTest, ConvertShowsTheStartNumberConverted) {
  Click(ControlId::Command1);
  // Written out as literals and not taken from ConvertNumber, so this test still fails if the
  // window and the conversion go wrong together. The two inputs have to come through the click
  // untouched.
  EXPECT_EQ(TextOf(ControlId::Text3), L"Staré UTO: 0814 - Zlaté Moravce");
  EXPECT_EQ(TextOf(ControlId::Text4), L"Nové UTO: 037 - Nitra");
  EXPECT_EQ(TextOf(ControlId::Text2), L"037");
  EXPECT_EQ(TextOf(ControlId::Text7), L"0925");
  EXPECT_EQ(TextOf(ControlId::Text5), L"Miestne volania: Nitra, Zlaté Moravce");
  EXPECT_EQ(TextOf(ControlId::Text1), L"0814");
  EXPECT_EQ(TextOf(ControlId::Text6), L"0925");
}

TEST_F(WindowTest, ConvertShowsWhatTheConversionGivesForTheTypedNumber) {
  struct Case {
    std::wstring Prefix;
    std::wstring LocalNumber;
  };
  const Case cases[] = {
      {L"0814", L"20001"},   // lead digits "63"
      {L"087", L"400001"},   // lead digit "7"
      {L"0709", L"123456"},  // a text with a letter of its own: "Dunakská"
      {L"048", L"12345"},    // already new
      {L"0905", L"123456"},  // mobile
      {L"", L""},            // nothing typed: no prefix
      {L"7", L"abc"},        // no prefix, no number
  };
  // All cases run in the same window, so an output that a conversion fails to overwrite shows up
  // as the previous case's text. The expected values come from ConvertNumber itself: what is
  // tested is that the window passes the inputs on and puts each result in its field.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Prefix) + " " + Narrow(c.LocalNumber));
    Retype(ControlId::Text1, c.Prefix);
    Retype(ControlId::Text6, c.LocalNumber);
    Click(ControlId::Command1);
    ExpectShows(renumbering::ConvertNumber(Narrow(c.Prefix), Narrow(c.LocalNumber)));
    EXPECT_EQ(TextOf(ControlId::Text1), c.Prefix);
    EXPECT_EQ(TextOf(ControlId::Text6), c.LocalNumber);
  }
}

TEST_F(WindowTest, AResultLongerThanTheFieldsTypingLimitIsShownWhole) {
  // Seven characters, as many as this field takes; the conversion puts a 6 in front and makes
  // eight. An edit control's limit holds for typing, not for text set by the program, so the
  // eighth must not be cut off.
  Retype(ControlId::Text6, L"0400001");
  Click(ControlId::Command1);
  EXPECT_EQ(TextOf(ControlId::Text7), L"60400001");
  EXPECT_EQ(window_->Text(ControlId::Text7), "60400001");
}

TEST_F(WindowTest, AboutThenConvertReplacesTheAboutTexts) {
  const std::vector<std::wstring> before = AllTexts();
  Click(ControlId::Command4);
  EXPECT_EQ(TextOf(ControlId::Text3), Widen(texts::AboutWebAddress));
  EXPECT_EQ(TextOf(ControlId::Text4), Widen(texts::AboutEmail));
  EXPECT_EQ(TextOf(ControlId::Text5), Widen(texts::AboutCredit));
  const std::vector<std::wstring> after = AllTexts();
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlId id = kControls[i].Id;
    // The three fields the about texts go into; every other control, the inputs included, has to
    // keep its text. That is why the conversion below can expect the start values 0814 and 0925.
    if (id == ControlId::Text3 || id == ControlId::Text4 || id == ControlId::Text5) continue;
    EXPECT_EQ(after[i], before[i]) << kControls[i].Name;
  }

  Click(ControlId::Command1);
  ExpectShows(renumbering::ConvertNumber("0814", "0925"));
}

TEST_F(WindowTest, ConvertTwiceLeavesTheWindowAsAfterTheFirst) {
  Click(ControlId::Command1);
  // The outputs must not feed the next conversion: were the new prefix 037 written back to the
  // input, the second click would convert 037 instead of 0814.
  const std::vector<std::wstring> once = AllTexts();
  Click(ControlId::Command1);
  EXPECT_EQ(AllTexts(), once);
}

TEST_F(WindowTest, TypingStopsAtTheFieldsLimit) {
  for (const ControlSpec& control : kControls) {
    // A stored length of 0 sets no limit to compare with; the control would answer with a default
    // of its own, so such fields are passed over.
    if (control.Kind != ControlKind::TextField || control.MaxLength == 0) continue;
    SCOPED_TRACE(std::string(control.Name));
    EXPECT_EQ(SendMessageW(Handle(control.Id), EM_GETLIMITTEXT, 0, 0), control.MaxLength);
  }
  // The field takes four characters and drops the rest one by one as they arrive: 081234 leaves
  // 0812. The local number takes seven, so 123456789 leaves 1234567.
  Retype(ControlId::Text1, L"081234");
  EXPECT_EQ(TextOf(ControlId::Text1), L"0812");
  Retype(ControlId::Text6, L"123456789");
  EXPECT_EQ(TextOf(ControlId::Text6), L"1234567");
}

TEST_F(WindowTest, OutputFieldsAreReadOnlyAndInputFieldsAreNot) {
  for (const ControlSpec& control : kControls) {
    if (control.Kind != ControlKind::TextField) continue;
    SCOPED_TRACE(std::string(control.Name));
    const LONG style = Style(Handle(control.Id));
    EXPECT_EQ((style & ES_READONLY) != 0, control.ReadOnly);
    const std::wstring before = TextOf(control.Id);
    // With everything selected, the typed 9 replaces the text in a writable field, which then
    // holds just "9". A read-only field ignores the character, selection or not.
    SendMessageW(Handle(control.Id), EM_SETSEL, 0, -1);
    Type(control.Id, L"9");
    if (control.ReadOnly) {
      EXPECT_EQ(TextOf(control.Id), before);
    } else {
      EXPECT_EQ(TextOf(control.Id), L"9");
    }
  }
}

TEST_F(WindowTest, FieldsAreAlignedAndKeepTheSelectionAsStored) {
  for (const ControlSpec& control : kControls) {
    if (control.Kind != ControlKind::TextField) continue;
    SCOPED_TRACE(std::string(control.Name));
    const LONG style = Style(Handle(control.Id));
    // ES_LEFT is 0 and cannot be tested as a bit, so both alignment bits are masked out and
    // compared as a whole.
    EXPECT_EQ(style & (ES_CENTER | ES_RIGHT), control.Centred ? ES_CENTER : ES_LEFT);
    EXPECT_EQ((style & ES_NOHIDESEL) != 0, control.KeepsSelection);
  }
  // The loop compares the controls with the table and would also pass if the table lost a flag.
  // These three hold whatever the table says.
  EXPECT_NE(Style(Handle(ControlId::Text1)) & ES_CENTER, 0);
  EXPECT_NE(Style(Handle(ControlId::Text2)) & ES_CENTER, 0);
  EXPECT_NE(Style(Handle(ControlId::Text3)) & ES_NOHIDESEL, 0);
}

TEST_F(WindowTest, ResultFieldsWriteBlueOnTheFieldBackground) {
  // A memory DC is enough: the parent sets its colours on whatever DC comes with the message, and
  // nothing is drawn.
  HDC dc = CreateCompatibleDC(nullptr);
  for (const ControlSpec& control : kControls) {
    if (control.Kind != ControlKind::TextField) continue;
    SCOPED_TRACE(std::string(control.Name));
    // What the EDIT control asks its parent before it paints.
    const UINT message = control.ReadOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    // A marker colour, set anew for each field, so the text colour read below comes from this
    // message and is not left over from the field before.
    SetTextColor(dc, RGB(1, 2, 3));
    const auto brush =
        reinterpret_cast<HBRUSH>(SendMessageW(Main(), message, reinterpret_cast<WPARAM>(dc),
                                              reinterpret_cast<LPARAM>(Handle(control.Id))));
    ASSERT_NE(brush, nullptr);
    // The brush is looked into for its colour but not deleted; the answer to a colour message
    // stays the property of the window or the system.
    LOGBRUSH logBrush{};
    GetObjectW(brush, sizeof logBrush, &logBrush);
    EXPECT_EQ(logBrush.lbColor, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), control.BlueText ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
  }
  DeleteDC(dc);
}

TEST_F(WindowTest, EnterAndEscDoNothing) {
  // The dialog manager turns Enter into a command from the default button, or IDOK if there is
  // none, and Esc into IDCANCEL. With no such controls and no default button, neither key has
  // anything to press.
  EXPECT_EQ(GetDlgItem(Main(), IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(Main(), IDCANCEL), nullptr);
  EXPECT_NE(HIWORD(SendMessageW(Main(), DM_GETDEFID, 0, 0)), DC_HASDEFID);
  for (const ControlSpec& control : kControls) {
    if (control.Kind != ControlKind::Button) continue;
    SCOPED_TRACE(std::string(control.Name));
    // BS_PUSHBUTTON is 0, so the type bits are masked and compared. A default push button differs
    // from it in this type alone.
    EXPECT_EQ(Style(Handle(control.Id)) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_FALSE(SendMessageW(Handle(control.Id), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  }

  const std::vector<std::wstring> before = AllTexts();
  for (ControlId id : {ControlId::Text1, ControlId::Text6}) {
    SCOPED_TRACE(std::string(Control(id).Name));
    // From inside the fields where a user would press these keys. The window has to survive Esc,
    // and no text may change, which also shows that Enter started no conversion.
    SetFocus(Handle(id));
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_EQ(AllTexts(), before);
  }
}

TEST_F(WindowTest, TabCyclesThroughTheInputsAndTheConvertButton) {
  const std::array<ControlId, 3> cycle{ControlId::Text1, ControlId::Text6, ControlId::Command1};
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const HWND from = Handle(cycle[i]);
    // The index wraps, so the button is followed by the first field: (2 + 1) % 3 = 0.
    // GetNextDlgTabItem only looks the neighbour up and moves no focus; TRUE asks for the one
    // before.
    const HWND next = Handle(cycle[(i + 1) % cycle.size()]);
    EXPECT_EQ(GetNextDlgTabItem(Main(), from, FALSE), next) << Control(cycle[i]).Name;
    EXPECT_EQ(GetNextDlgTabItem(Main(), next, TRUE), from) << Control(cycle[i]).Name;
  }
  for (const ControlSpec& control : kControls) {
    EXPECT_EQ((Style(Handle(control.Id)) & WS_TABSTOP) != 0, control.TabStop) << control.Name;
  }

  // The keys themselves, through the dialog manager.
  SetFocus(Handle(ControlId::Text1));
  for (int round = 0; round < 2; ++round) {
    // The focus starts on cycle[0], so the first Tab must reach cycle[1] and the third, 3 % 3 = 0,
    // is back at the start. The second round shows that it keeps cycling, and leaves the focus
    // where Shift+Tab has to go back to the button.
    for (std::size_t i = 1; i <= cycle.size(); ++i) {
      Key(VK_TAB);
      EXPECT_EQ(GetFocus(), Handle(cycle[i % cycle.size()])) << "Tab " << i;
    }
  }
  ShiftTab();
  EXPECT_EQ(GetFocus(), Handle(ControlId::Command1));
}

TEST_F(WindowTest, SpaceOnTheFocusedConvertButtonConverts) {
  Retype(ControlId::Text6, L"20001");
  SetFocus(Handle(ControlId::Text6));
  Key(VK_TAB);
  ASSERT_EQ(GetFocus(), Handle(ControlId::Command1));
  // A button clicks when Space is released, so the key-up that Key posts matters here. The prefix
  // was not touched and is still 0814.
  Key(VK_SPACE);
  ExpectShows(renumbering::ConvertNumber("0814", "20001"));
}

TEST_F(WindowTest, OverlappingControlsLieInTheirStoredOrderOverTheFrame) {
  std::vector<HWND> stack;  // topmost first
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so a smaller index in the
  // vector means nearer the top.
  for (HWND child = GetWindow(Main(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    stack.push_back(child);
  }
  // Every control is a direct child of the main window, even one whose Parent names the frame.
  // Otherwise Handle(id) would not be found in the stack and depth would give its size.
  ASSERT_EQ(stack.size(), kControls.size());
  auto depth = [&](ControlId id) {
    return std::find(stack.begin(), stack.end(), Handle(id)) - stack.begin();
  };
  std::size_t overlaps = 0;
  for (std::size_t a = 0; a < kControls.size(); ++a) {
    // Each pair is taken once, with a earlier in the table than b. Pairs that merely touch have an
    // empty intersection and are passed over.
    for (std::size_t b = a + 1; b < kControls.size(); ++b) {
      RECT ra, rb, common;
      GetWindowRect(Handle(kControls[a].Id), &ra);
      GetWindowRect(Handle(kControls[b].Id), &rb);
      if (!IntersectRect(&common, &ra, &rb)) continue;
      // A frame has to lie below what it holds, or it would cover it, so here the earlier control
      // is the deeper one. For other pairs the earlier control lies on top.
      if (kControls[b].Parent == kControls[a].Id) {
        EXPECT_GT(depth(kControls[a].Id), depth(kControls[b].Id))
            << kControls[b].Name << " lies in " << kControls[a].Name;
      } else {
        ++overlaps;
        EXPECT_LT(depth(kControls[a].Id), depth(kControls[b].Id))
            << kControls[a].Name << " over " << kControls[b].Name;
      }
    }
  }
  // Neighbours overlap by a pixel: Text4/Text3, Text6/Text1, Text7/Text2, the labels and
  // the prefixes.
  EXPECT_GE(overlaps, 5u);
}

TEST_F(WindowTest, HasAFixedBorderAndOnlyACloseBox) {
  const LONG style = Style(Main());
  // WS_CAPTION is made of two bits, one of which a plain border has too, so both are required and
  // not just a nonzero result.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(style & WS_CHILD, 0);
}

// The screen's dpi. PRECISLOVANIE_TEST_DPI names the one the test run has
// set up, so that a setting that did not take is an error, not a skip.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  // The tests use one value for widths and heights, so both axes have to agree. An EXPECT, as a
  // fatal ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), dpi);
  ReleaseDC(nullptr, screen);
  // Without the variable any dpi is accepted. A value that is not a number becomes 0, which no
  // screen has, so it fails as well.
  if (const char* wanted = std::getenv("PRECISLOVANIE_TEST_DPI")) {
    EXPECT_EQ(dpi, std::atoi(wanted));
  }
  return dpi;
}

TEST_F(WindowTest, PlacesEverythingInTwipsAtTheScreensDpi) {
  const int dpi = ScreenDpi();
  struct Client {
    int Dpi, Width, Height, Left, Top;
  };
  // The client area's size and its place on the screen. A pixel is 15 twips at 96 dpi and 12 at
  // 120, so 410 pixels are 6150 twips, or 512.5 pixels at 120 dpi, expected as 513; 110 likewise
  // becomes 137.5 and then 138.
  const Client clients[] = {{96, 410, 196, 110, 96}, {120, 513, 245, 138, 120}};
  const auto client = std::find_if(std::begin(clients), std::end(clients),
                                   [dpi](const Client& c) { return c.Dpi == dpi; });
  // No sizes are listed for other resolutions, so there is nothing to compare with.
  if (client == std::end(clients)) GTEST_SKIP() << "screen at " << dpi << " dpi";

  RECT area;
  GetClientRect(Main(), &area);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height. Its place
  // on the screen needs ClientToScreen.
  EXPECT_EQ(area.right, client->Width);
  EXPECT_EQ(area.bottom, client->Height);
  POINT origin{0, 0};
  ClientToScreen(Main(), &origin);
  EXPECT_EQ(origin.x, client->Left);
  EXPECT_EQ(origin.y, client->Top);
  // The border and the caption lie outside the client area.
  RECT outer = {client->Left, client->Top, client->Left + client->Width,
                client->Top + client->Height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(Style(Main())), FALSE,
                     static_cast<DWORD>(GetWindowLongW(Main(), GWL_EXSTYLE)));
  RECT window;
  GetWindowRect(Main(), &window);
  EXPECT_TRUE(EqualRect(&window, &outer));

  for (const ControlSpec& control : kControls) {
    SCOPED_TRACE(std::string(control.Name));
    RECT place;
    GetWindowRect(Handle(control.Id), &place);
    // A RECT is passed as its two corner points, hence the 2; this turns screen coordinates into
    // those of the client area, which the stored places use.
    MapWindowPoints(HWND_DESKTOP, Main(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, TwipsToPixels(control.Place.Left, dpi));
    EXPECT_EQ(place.top, TwipsToPixels(control.Place.Top, dpi));
    // The size is rounded by itself and not taken between two rounded edges. At 120 dpi, left 1650
    // and width 6150 twips give 138 and 513, with the right edge at 651, though 7800 twips are 650
    // pixels.
    EXPECT_EQ(place.right - place.left, TwipsToPixels(control.Place.Width, dpi));
    EXPECT_EQ(place.bottom - place.top, TwipsToPixels(control.Place.Height, dpi));
    if (dpi == 96) {
      // 15 twips a pixel.
      EXPECT_EQ(place.left * 15, control.Place.Left);
      EXPECT_EQ((place.right - place.left) * 15, control.Place.Width);
    }
  }
}

// Every control sets its font: the large one, 8 points for the frame and the
// buttons, 7.5 for the long result lines; Arial, Central European.
TEST_F(WindowTest, LargeFieldsUseArial14PointsCentralEuropean) {
  const int dpi = ScreenDpi();
  HDC dc = GetDC(Main());
  for (const ControlSpec& control : kControls) {
    SCOPED_TRACE(std::string(control.Name));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Handle(control.Id), WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    // GetObjectW returns the bytes it wrote. A control without a font of its own answers
    // WM_GETFONT with null, which gives 0 and stops the test here.
    ASSERT_EQ(GetObjectW(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
    EXPECT_STREQ(logFont.lfFaceName, L"Arial");
    // In hundredths of a point, so that 14.25 and 7.5 stay whole numbers.
    const int centiPoints = control.LargeFont                        ? 1425
                            : control.Kind == ControlKind::TextField ? 750
                                                                     : 800;
    // Negative for the height of the characters without the internal leading; 7200 is 72 points an
    // inch times 100. At 96 dpi 1425 gives -19, 750 gives -10 and 800, rounded from 10.67, gives
    // -11.
    EXPECT_EQ(logFont.lfHeight, -MulDiv(centiPoints, dpi, 7200));
    EXPECT_EQ(logFont.lfCharSet, 238);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logFont.lfItalic || logFont.lfUnderline || logFont.lfStrikeOut);
    // What the system draws with: Arial, or Liberation Sans with its metrics.
    const HGDIOBJ before = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, before);
    EXPECT_TRUE(std::wstring(face) == L"Arial" || std::wstring(face) == L"Liberation Sans")
        << Narrow(face);
  }
  ReleaseDC(Main(), dc);
}

// Where the field draws its first character once the caret stands at the
// start or at the end of its text: the same place unless the text scrolls.
std::pair<int, int> FirstCharacterAtHomeAndEnd(HWND field) {
  const auto firstCharacterWith = [field](LPARAM caret) {
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    SendMessageW(field, EM_SCROLLCARET, 0, 0);
    // The position is a signed 16-bit number: once the text has scrolled, its first character lies
    // left of the field. Without the cast to short, -5 would be read as 65531.
    return static_cast<int>(static_cast<short>(LOWORD(SendMessageW(field, EM_POSFROMCHAR, 0, 0))));
  };
  const int home = firstCharacterWith(0);
  const int end = firstCharacterWith(GetWindowTextLengthW(field));
  // Puts the caret back at the start, so the field is left showing the beginning of its text.
  firstCharacterWith(0);
  return {home, end};
}

// The text the field's tooltip shows; empty: none.
std::wstring ToolTipText(HWND toolTip, HWND field) {
  wchar_t name[64] = {};
  GetClassNameW(toolTip, name, 64);
  EXPECT_STREQ(name, TOOLTIPS_CLASSW);
  const HWND window = GetParent(field);
  EXPECT_EQ(GetWindow(toolTip, GW_OWNER), window);
  std::wstring text(1024, L'\0');
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window;
  // A tool is found by its window and its id together, and the id here is the field's handle. If
  // there is no such tool, the buffer keeps its zeros and the result is empty.
  tool.uId = reinterpret_cast<UINT_PTR>(field);
  tool.lpszText = text.data();
  SendMessageW(toolTip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(std::wcslen(text.c_str()));
  return text;
}

// Each of the window's texts in its field: by the font's metrics against the
// formatting rectangle, and by where the field draws it with the caret at
// either end.
TEST_F(WindowTest, EveryTextIsShownWhole) {
  // Called for its check of the requested dpi; the result itself is not needed.
  ScreenDpi();
  std::size_t measured = 0;
  for (const ShownText& shown : EveryShownText()) {
    const std::wstring text = Widen(shown.Text);
    SCOPED_TRACE(std::string(Control(shown.Field).Name) + ": " + shown.Text);
    HWND field = Handle(shown.Field);
    window_->SetText(shown.Field, shown.Text);
    ASSERT_EQ(TextOf(shown.Field), text);
    // Two independent measures: the width computed from the font has to fit the area, and the
    // control itself must not scroll when the caret goes to the end. A text that passes both needs
    // no tooltip.
    EXPECT_LE(TextWidth(field, text), TextAreaWidth(field));
    const auto [home, end] = FirstCharacterAtHomeAndEnd(field);
    EXPECT_EQ(home, end) << "scrolls";
    if (Control(shown.Field).ReadOnly) {
      EXPECT_EQ(ToolTipText(window_->ToolTipHandle(), field), L"");
    }
    ++measured;
  }
  // A floor of 178 texts, so that an empty or shortened list cannot pass unnoticed.
  EXPECT_GT(measured, 46u * 3 + 40);
}

// As typed: the caret at the end of the prefix leaves its first digit shown.
TEST_F(WindowTest, ATypedPrefixStaysWholeWithTheCaretAtItsEnd) {
  ScreenDpi();
  Retype(ControlId::Text1, L"0943");
  HWND field = Handle(ControlId::Text1);
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ASSERT_EQ(end, 4u);
  // Read before FirstCharacterAtHomeAndEnd is called, because that moves the caret and would undo
  // any scrolling that the typing caused.
  const int typed = static_cast<short>(LOWORD(SendMessageW(field, EM_POSFROMCHAR, 0, 0)));
  RECT area{};
  SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  EXPECT_GE(typed, area.left);
  EXPECT_EQ(FirstCharacterAtHomeAndEnd(field).first, typed);
}

TEST_F(WindowTest, AResultThatDoesNotFitIsItsFieldsToolTip) {
  struct Case {
    ControlId Field;
    std::string Text;
    int FontHeight;  // pixels; 0: the window's own font
    bool Fits;
  };
  const std::string poprad =
      "Miestne volania: Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec";
  std::string longText;
  // Ten times 11 characters, 110 in all, too long for the field even in the window's own font.
  for (int i = 0; i < 10; ++i) longText += "Staré UTO: ";
  const Case cases[] = {
      {ControlId::Text5, poprad, 0, true},    {ControlId::Text5, poprad, 24, false},
      {ControlId::Text3, longText, 0, false}, {ControlId::Text7, "730030001", 48, false},
      {ControlId::Text2, "048", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Control(c.Field).Name) + ": " + c.Text);
    HWND field = Handle(c.Field);
    HFONT wide = nullptr;
    if (c.FontHeight > 0) {
      wide = CreateFontW(-c.FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 238, 0, 0, 0,
                         FF_SWISS, L"Arial");
      // The font goes in before the text, so it is already in force when SetText brings the new
      // text.
      SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(wide), FALSE);
    }
    window_->SetText(c.Field, c.Text);
    const auto [home, end] = FirstCharacterAtHomeAndEnd(field);
    // Taken from how the control scrolls, not from the widths the window can compute, so the
    // tooltip is checked against what is really seen.
    const bool fits = home == end;
    EXPECT_EQ(fits, c.Fits);
    EXPECT_EQ(ToolTipText(window_->ToolTipHandle(), field), fits ? L"" : Widen(c.Text));
    // A text that fits again takes the tooltip away.
    window_->SetText(c.Field, "0");
    EXPECT_EQ(ToolTipText(window_->ToolTipHandle(), field), L"");
    if (wide != nullptr) {
      // The font has to be out of the field before it is deleted. Null leaves the field on the
      // system font and not on its former one, so a case that counts on the window's own font must
      // come before one that changes the font of the same field.
      SendMessageW(field, WM_SETFONT, 0, FALSE);
      DeleteObject(wide);
    }
  }
}

TEST_F(WindowTest, CarriesTheProgramsIcon) {
  // Both are read from the window class, so they have to be given at registration; an icon set
  // with WM_SETICON would not show up here.
  EXPECT_NE(GetClassLongPtrW(Main(), GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(Main(), GCLP_HICONSM), 0);
}

TEST_F(WindowTest, ExitButtonEndsTheProgram) {
  Click(ControlId::Command2);
  EXPECT_FALSE(IsWindow(Main()));
  // The window object outlives its window and must not keep the dead handle.
  EXPECT_EQ(window_->Handle(), nullptr);
  EXPECT_TRUE(quit_);
}

TEST_F(WindowTest, CloseBoxEndsTheProgram) {
  // Kept from before the close: Handle() is null once the window is destroyed, and
  // IsWindow(nullptr) is false whatever happened.
  const HWND main = Main();
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(quit_);
}

}  // namespace
}  // namespace ui::win32
