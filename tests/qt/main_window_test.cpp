// Form1 as its user meets it: clicks, keys and the clipboard, on a fresh
// window for every test.
#include "ui/qt/main_window.h"

#include <fontconfig/fontconfig.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <cmath>
#include <memory>

#include "ui/qt/line_fit.h"
#include "ui/qt/translation.h"
#include "ui/shown_texts.h"
#include "ui/texts.h"

namespace {

// A string_view need not end in a null, so the size goes along with the pointer.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// FieldTexts() returns the texts in this order, so the expected lists below are positional: index
// 1 is Text2, index 6 is Text7.
const char* const kFields[] = {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7"};

// The text a control shows, whatever its kind.
QString ShownText(const QWidget* widget) {
  // The kinds checked here do not derive from one another, so the order of the casts does not
  // matter. Any other widget gives an empty string.
  if (auto* field = qobject_cast<const QLineEdit*>(widget)) return field->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
  return QString();
}

// The installed file a font's glyphs come from. fontconfig lists the files of
// its family; of two of the same family and style (two versions of a package)
// only the font's own tables tell which one Qt took.
QString FontFile(const QFont& font) {
  // The font as Qt resolved it, which may be another face than the one asked for. Its "head" table
  // holds a checksum and a revision of the font, so it serves as the fingerprint to look for among
  // the family's files.
  const QRawFont used = QRawFont::fromFont(font);
  const QByteArray head = used.fontTable("head");
  const QByteArray family = QFontInfo(font).family().toUtf8();
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.constData(),
                                      static_cast<char*>(nullptr));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  // Lists every installed face of the family, with only the file name filled in. The null
  // configuration means fontconfig's current one, which a run can replace through its environment.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  QString found;
  for (int i = 0; fonts && i < fonts->nfont && found.isEmpty(); ++i) {
    FcChar8* file = nullptr;
    // The string belongs to the pattern and must not be freed. It is copied into a QString before
    // the font set goes.
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(file));
    // Without the check for an empty table, a font with no readable "head" would match the first
    // file that cannot be loaded either, as both would give an empty array.
    if (!head.isEmpty() && QRawFont(name, used.pixelSize()).fontTable("head") == head) found = name;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Maps an object name such as "Text5" to the id that SetText() takes. An unknown name ends the
// run: qFatal() does not return, so no value is needed after it.
ui::ControlId IdOf(const QString& name) {
  for (const ui::ControlSpec& control : ui::kControls) {
    if (FromUtf8(control.Name) == name) return control.Id;
  }
  qFatal("Form1 has no %s", qPrintable(name));
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. A slot ending in _data fills the table for the slot of the same name, which then
// runs once a row. init() and cleanup() surround every row too, so no row sees what an earlier one
// typed.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void windowIsFixedWithACloseBoxOnly();
  void controlsStartWithTheirTextsAtTheirPlaces_data();
  void controlsStartWithTheirTextsAtTheirPlaces();
  void earlierControlsLieOnTop_data();
  void earlierControlsLieOnTop();
  void fontsColoursAndAlignment_data();
  void fontsColoursAndAlignment();
  void resultsAreBlueOnTheInputBackground();
  void everyFieldHasItsOwnAccessibleName();

  void convertAtStartShowsTheStartNumber();
  void convertReplacesTheAboutTexts();
  void convertTwiceChangesNothing();
  void longResultsAreShownWhole_data();
  void longResultsAreShownWhole();
  void everyTextIsShownWhole();
  void theTextsOwnInkCounts_data();
  void theTextsOwnInkCounts();
  void aResultThatDoesNotFitIsItsFieldsToolTip_data();
  void aResultThatDoesNotFitIsItsFieldsToolTip();
  void contextMenuIsSlovak();
  void withoutTheTranslationQtsTextsStayEnglish();

  void inputsTakeAtMostTheirLength_data();
  void inputsTakeAtMostTheirLength();
  void outputsCannotBeChanged_data();
  void outputsCannotBeChanged();
  void outputsCanBeSelectedAndCopied_data();
  void outputsCanBeSelectedAndCopied();
  void oldDistrictKeepsItsSelectionWithoutTheFocus();

  void focusStartsInTheOldPrefix();
  void tabFollowsTheTabStops_data();
  void tabFollowsTheTabStops();
  void enterAndEscapeDoNothing_data();
  void enterAndEscapeDoNothing();
  void exitAndTheCloseBoxEndTheProgram_data();
  void exitAndTheCloseBoxEndTheProgram();

 private:
  // By default any widget of that name is found; a caller that needs QLineEdit's own methods names
  // the type, which then has to match as well.
  template <typename T = QWidget>
  T* Find(const char* name) const;
  QStringList FieldTexts() const;
  void Click(const char* name);
  void Type(const char* field, const QString& text);
  static void TypeKeys(const QString& text);
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // The field as drawn with the cursor at the start and at the end of its
  // text, without the focus: the same picture unless the text scrolls.
  std::pair<QImage, QImage> HomeAndEnd(QLineEdit* field);

  // Set only between init() and cleanup(). initTestCase() runs before the first init(), so it
  // builds a window of its own and cannot use Find().
  std::unique_ptr<MainWindow> window_;
};

// The files of the window's fonts, so that a run shows which of the installed
// faces it measured. PRECISLOVANIE_TEST_FONT_DIR names the folder the run's
// fontconfig file leaves them to, so that a file that did not take fails.
void MainWindowTest::initTestCase() {
  // Three cases: without the variable any font file will do; with it and an existing folder each
  // file must lie there; with a missing folder the run fails in CI and is skipped elsewhere. A
  // skip in initTestCase() skips all the tests of the class.
  const QString wantedDir = qEnvironmentVariable("PRECISLOVANIE_TEST_FONT_DIR");
  if (!wantedDir.isEmpty() && !QDir(wantedDir).exists()) {
    if (qEnvironmentVariable("CI") == "true") QFAIL(qPrintable("no " + wantedDir + " in CI"));
    QSKIP(qPrintable("no " + wantedDir + " (scripts/install-deps.sh qt)"));
  }
  // Never shown: fonts are already set on the widgets once the window is built.
  const MainWindow window;
  QSet<QString> shown;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const QFont font = widget->font();
    const QString file = FontFile(font);
    const QString line = QStringLiteral("%1 %2 pt: %3")
                             .arg(QFontInfo(font).family())
                             .arg(font.pointSizeF())
                             .arg(file.isEmpty() ? QStringLiteral("no file found") : file);
    // Widgets share fonts, so each distinct line is logged once. It is logged before the checks,
    // so a failing font is in the log as well.
    if (!shown.contains(line)) qInfo("font %s", qPrintable(line));
    shown.insert(line);
    QVERIFY2(!file.isEmpty(), qPrintable(widget->objectName() + ": " + line));
    if (!wantedDir.isEmpty()) {
      // The slash ends the folder's name: with a wanted folder "/fonts/a", a file in "/fonts/ab"
      // must not pass.
      QVERIFY2(file.startsWith(QDir(wantedDir).absolutePath() + '/'),
               qPrintable(widget->objectName() + ": " + line));
    }
  }
}

// Keys are sent to QApplication::focusWidget(), which is null until a window is active. Hence the
// wait: a test that started earlier would have nowhere to send them.
void MainWindowTest::init() {
  window_ = std::make_unique<MainWindow>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Runs after a failed test too, so a window left half filled in is not carried over to the next
// one.
void MainWindowTest::cleanup() {
  window_.reset();
}

// Ends the run instead of returning null, since the callers use the result unchecked. A widget of
// the right name but another type counts as missing. Latin-1 is enough for names such as
// "Label1(3)".
template <typename T>
T* MainWindowTest::Find(const char* name) const {
  T* widget = window_->findChild<T*>(QString::fromLatin1(name));
  if (!widget) qFatal("Form1 has no %s", name);
  return widget;
}

QStringList MainWindowTest::FieldTexts() const {
  QStringList texts;
  for (const char* name : kFields) texts << Find<QLineEdit>(name)->text();
  return texts;
}

// With no position given, the click lands in the middle of the widget. It also moves the focus
// there if the widget accepts it, which the keys sent afterwards rely on.
void MainWindowTest::Click(const char* name) {
  QTest::mouseClick(Find(name), Qt::LeftButton);
}

// Clicks into the field, selects all and types over it.
void MainWindowTest::Type(const char* field, const QString& text) {
  Click(field);
  Press(Qt::Key_A, Qt::ControlModifier);
  // Deleting first makes an empty text work: Type("Text1", "") leaves the field empty, where
  // merely typing over the selection would leave the old text selected.
  Press(Qt::Key_Delete);
  TypeKeys(text);
}

// One key a character, with the character as its text, as a keyboard layout
// delivers letters such as "ľ" that QTest::keyClicks cannot map to keys.
void MainWindowTest::TypeKeys(const QString& text) {
  // Goes by UTF-16 units, which are whole characters for all the texts typed here. The focus is
  // looked up anew for each key.
  for (const QChar character : text) {
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                        QString(character), Qt::NoModifier);
  }
}

// A key goes where the user's keys go: to the widget with the focus.
void MainWindowTest::Press(int key, Qt::KeyboardModifiers modifiers) {
  // The key comes as an int so that a test can take it straight from a data column, as
  // enterAndEscapeDoNothing() does.
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

void MainWindowTest::windowIsFixedWithACloseBoxOnly() {
  QCOMPARE(window_->windowTitle(),
           QStringLiteral("Slovenské telekomunikácie - Prečíslovanie  1.júl 2001"));
  // The client area: 6150 x 2940 twips at 1650, 1440.
  QCOMPARE(window_->geometry(), QRect(110, 96, 410, 196));
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  QCOMPARE(window_->minimumSize(), QSize(410, 196));
  QCOMPARE(window_->maximumSize(), QSize(410, 196));

  const Qt::WindowFlags flags = window_->windowFlags();
  QCOMPARE(window_->windowType(), Qt::Window);
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

  const auto buttons = window_->findChildren<QPushButton*>();
  QCOMPARE(buttons.size(), 3);
  for (const QPushButton* button : buttons) {
    // A default or auto-default button is one that Enter can press in a dialog.
    // enterAndEscapeDoNothing() checks the same rule with real keys.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }
}

// The row's name is also the control's object name: the test passes it to Find().
void MainWindowTest::controlsStartWithTheirTextsAtTheirPlaces_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QRect>("place");  // pixels of the client area: twips / 15

  // Neighbours share a pixel column: Text3 covers x from 8 to 208, as 8 + 201 = 209 is the first
  // pixel past it, and Text4 begins at 208. Which of the two shows there is the matter of
  // earlierControlsLieOnTop().
  QTest::newRow("Text4") << "QLineEdit"
                         << "Nové UTO: " << QRect(208, 96, 193, 25);
  QTest::newRow("Text3") << "QLineEdit"
                         << "Staré UTO: " << QRect(8, 96, 201, 25);
  QTest::newRow("Frame1") << "QGroupBox"
                          << "Prevod čísla" << QRect(0, 0, 409, 193);
  QTest::newRow("Command4") << "QPushButton"
                            << "?" << QRect(376, 160, 25, 25);
  QTest::newRow("Command2") << "QPushButton"
                            << "Ukončenie" << QRect(216, 160, 81, 25);
  QTest::newRow("Command1") << "QPushButton"
                            << "Prevod čísla" << QRect(120, 160, 81, 25);
  QTest::newRow("Text7") << "QLineEdit"
                         << "" << QRect(280, 56, 121, 33);
  QTest::newRow("Text6") << "QLineEdit"
                         << "0925" << QRect(280, 16, 121, 33);
  QTest::newRow("Text5") << "QLineEdit"
                         << "Miestne volania:" << QRect(8, 128, 393, 25);
  QTest::newRow("Text2") << "QLineEdit"
                         << "" << QRect(224, 56, 57, 33);
  QTest::newRow("Text1") << "QLineEdit"
                         << "0814" << QRect(224, 16, 57, 33);
  QTest::newRow("Label1(3)") << "QLabel"
                             << "Nové číslo (od1.7.2001)" << QRect(8, 56, 217, 33);
  QTest::newRow("Label1(2)") << "QLabel"
                             << "Staré číslo (do1.7.2001)" << QRect(8, 16, 217, 33);
}

void MainWindowTest::controlsStartWithTheirTextsAtTheirPlaces() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(QRect, place);
  const QWidget* widget = Find(QTest::currentDataTag());
  // inherits() accepts subclasses, so a control may be of a class derived from the Qt one named in
  // the row.
  QVERIFY(widget->inherits(kind.toLatin1()));
  QCOMPARE(ShownText(widget), text);
  // A widget's own position is relative to its parent. mapTo() turns it into client-area pixels,
  // whatever the control is nested in.
  QCOMPARE(QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()), place);
  QVERIFY(widget->isVisible());
}

void MainWindowTest::earlierControlsLieOnTop_data() {
  QTest::addColumn<QPoint>("point");
  QTest::addColumn<QString>("onTop");

  // Each of the first five points lies in the one pixel column where two controls meet. Text1, for
  // example, covers x from 224 to 280, and Text6 starts at 280.
  QTest::newRow("Text4 over Text3") << QPoint(208, 100) << "Text4";
  QTest::newRow("Text6 over Text1") << QPoint(280, 20) << "Text6";
  QTest::newRow("Text7 over Text2") << QPoint(280, 60) << "Text7";
  QTest::newRow("Text1 over Label1(2)") << QPoint(224, 20) << "Text1";
  QTest::newRow("Text2 over Label1(3)") << QPoint(224, 60) << "Text2";
  QTest::newRow("Text3 over Frame1") << QPoint(100, 100) << "Text3";
  // Beside the buttons, the first of which starts at x = 120, and below Text5, which ends at y =
  // 152: nothing but the frame is left here.
  QTest::newRow("Frame1 alone") << QPoint(50, 175) << "Frame1";
}

void MainWindowTest::earlierControlsLieOnTop() {
  QFETCH(QPoint, point);
  QFETCH(QString, onTop);
  // childAt() gives the topmost visible widget at the point, the one a click of the user would
  // reach, and null where there is none.
  const QWidget* widget = window_->childAt(point);
  QVERIFY(widget);
  QCOMPARE(widget->objectName(), onTop);
}

void MainWindowTest::fontsColoursAndAlignment_data() {
  QTest::addColumn<bool>("large");
  QTest::addColumn<bool>("blue");
  QTest::addColumn<bool>("centred");

  // The columns read large, blue, centred. "large" alone picks 14.25 points; a small field gets
  // 7.5 and any other small control 8.0.
  QTest::newRow("Text1") << true << false << true;
  QTest::newRow("Text2") << true << true << true;
  QTest::newRow("Text3") << false << true << false;
  QTest::newRow("Text4") << false << true << false;
  QTest::newRow("Text5") << false << true << false;
  QTest::newRow("Text6") << true << false << false;
  QTest::newRow("Text7") << true << true << false;
  QTest::newRow("Label1(2)") << true << false << false;
  QTest::newRow("Label1(3)") << true << false << false;
  QTest::newRow("Command1") << false << false << false;
  QTest::newRow("Frame1") << false << false << false;
}

void MainWindowTest::fontsColoursAndAlignment() {
  QFETCH(bool, large);
  QFETCH(bool, blue);
  QFETCH(bool, centred);
  const QWidget* widget = Find(QTest::currentDataTag());

  // Every control sets its own font: the desktop's default is wider than the
  // one the layout was made for. The long result lines are a little smaller.
  const QFont font = widget->font();
  // True for Text3, Text4 and Text5 only. Command1 and Frame1 are small as well but are no
  // QLineEdit.
  const bool line = qobject_cast<const QLineEdit*>(widget) && !large;
  QCOMPARE(font.pointSizeF(), large ? 14.25 : line ? 7.5 : 8.0);
  QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
  // Arial, or the face with its metrics where Arial is missing.
  const QString family = QFontInfo(font).family();
  QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));

  const QColor text = widget->palette().color(QPalette::Active, QPalette::Text);
  // The inactive colours are used while another window is active; the results must stay blue then
  // too.
  const QColor inactiveText = widget->palette().color(QPalette::Inactive, QPalette::Text);
  if (blue) {
    QCOMPARE(text, QColor(0, 0, 255));
    QCOMPARE(inactiveText, QColor(0, 0, 255));
  } else {
    // Compared with the application's palette for this widget, not with a fixed black, so the test
    // holds under any desktop theme.
    QCOMPARE(text, QApplication::palette(widget).color(QPalette::Active, QPalette::Text));
  }

  if (auto* field = qobject_cast<const QLineEdit*>(widget)) {
    // The mask leaves out the vertical part of the alignment, which is not under test.
    QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask,
             centred ? Qt::AlignHCenter : Qt::AlignLeft);
  }
}

// Drawn, not only set: a read-only field must not get a greyed background,
// and its text must come out blue.
void MainWindowTest::resultsAreBlueOnTheInputBackground() {
  // Text6 is an editable field, so its picture supplies the background that the read-only ones
  // have to match.
  const QImage input = Find("Text6")->grab().toImage();
  // Six pixels from the right edge at half height: inside the border and past the end of the
  // left-aligned start text.
  const QColor inputBackground = input.pixelColor(input.width() - 6, input.height() / 2);
  for (const char* name : {"Text3", "Text4", "Text5"}) {
    const QImage output = Find(name)->grab().toImage();
    QCOMPARE(output.pixelColor(output.width() - 6, output.height() / 2), inputBackground);
    // The strongest ink of the text.
    QColor ink = inputBackground;
    // Scanning the left half is enough, as these texts start at the left.
    for (int y = 0; y < output.height(); ++y) {
      for (int x = 0; x < output.width() / 2; ++x) {
        const QColor pixel = output.pixelColor(x, y);
        // Blue ink on white lowers red and green but not blue, so the smallest sum of the two
        // marks the pixel covered most: white gives 510, full blue 0.
        if (pixel.red() + pixel.green() < ink.red() + ink.green()) ink = pixel;
      }
    }
    // At the lines' 7.5 points no stroke covers a pixel wholly: the strongest
    // ink is full blue with a trace of the white background.
    QCOMPARE(ink.blue(), 255);
    // A mix of pure blue and white keeps red and green equal. The limit lets (31, 31, 255) pass,
    // which is about 88 percent ink.
    QCOMPARE(ink.red(), ink.green());
    QVERIFY2(ink.red() < 32, qPrintable(ink.name()));
  }
}

void MainWindowTest::everyFieldHasItsOwnAccessibleName() {
  QStringList names;
  for (const char* field : kFields) {
    const QString name = Find(field)->accessibleName();
    QVERIFY2(!name.isEmpty(), field);
    // The names gathered so far are those of the earlier fields, so two fields that share a name
    // fail at the second one.
    QVERIFY2(!names.contains(name), field);
    names << name;
  }
  // Two names are compared with their constants, as unique names alone would also pass if they
  // were swapped between fields.
  QCOMPARE(Find("Text1")->accessibleName(), FromUtf8(ui::texts::NameOldPrefix));
  QCOMPARE(Find("Text7")->accessibleName(), FromUtf8(ui::texts::NameNewLocalNumber));
}

void MainWindowTest::convertAtStartShowsTheStartNumber() {
  Click("Command1");
  // Text1 and Text6 keep what was there, and the start number 0925 comes out unchanged in Text7.
  QCOMPARE(FieldTexts(),
           QStringList({"0814", "037", "Staré UTO: 0814 - Zlaté Moravce", "Nové UTO: 037 - Nitra",
                        "Miestne volania: Nitra, Zlaté Moravce", "0925", "0925"}));
}

void MainWindowTest::convertReplacesTheAboutTexts() {
  Click("Command4");
  // The about texts take the three lines only: nothing has been converted, so Text2 and Text7 are
  // still empty.
  QCOMPARE(FieldTexts(), QStringList({"0814", "", FromUtf8(ui::texts::AboutWebAddress),
                                      FromUtf8(ui::texts::AboutEmail),
                                      FromUtf8(ui::texts::AboutCredit), "0925", ""}));
  // The comparison above uses the same constants as the program and would pass whatever they say;
  // this pins a part of the wording itself.
  QVERIFY(Find<QLineEdit>("Text4")->text().startsWith("e-mail: "));

  Type("Text1", "087");
  Type("Text6", "30001");
  Click("Command1");
  // All three about lines must be gone. The number 30001 gets 73 in front and becomes 7330001,
  // while the inputs stay as typed.
  QCOMPARE(FieldTexts(),
           QStringList({"087", "037", "Staré UTO: 087 - Nitra", "Nové UTO: 037 - Nitra",
                        "Miestne volania: Nitra, Zlaté Moravce", "30001", "7330001"}));
}

// The second click starts from the same two inputs. It would give something else if a conversion
// wrote its result back into them or added to the old output.
void MainWindowTest::convertTwiceChangesNothing() {
  Type("Text1", "088");
  Type("Text6", "20001");
  Click("Command1");
  const QStringList afterFirst = FieldTexts();
  QCOMPARE(afterFirst[1], "048");
  Click("Command1");
  QCOMPARE(FieldTexts(), afterFirst);
}

void MainWindowTest::longResultsAreShownWhole_data() {
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("local");
  QTest::addColumn<QString>("newLocal");

  // The new number grows with the typed one: 400001 gets a 6 in front and has seven digits. Text6
  // takes seven characters at most, so 0030001 with 73 in front gives the longest here, nine
  // digits.
  QTest::newRow("seven") << "0814"
                         << "400001"
                         << "6400001";
  QTest::newRow("eight") << "0814"
                         << "0400001"
                         << "60400001";
  QTest::newRow("nine") << "087"
                        << "0030001"
                        << "730030001";
  // A prefix without a district leaves the number as it is; the row is here for its information
  // line.
  QTest::newRow("unknown prefix line") << "0000"
                                       << "1"
                                       << "1";
}

void MainWindowTest::longResultsAreShownWhole() {
  QFETCH(QString, prefix);
  QFETCH(QString, local);
  QFETCH(QString, newLocal);
  Type("Text1", prefix);
  Type("Text6", local);
  Click("Command1");
  const QLineEdit* text7 = Find<QLineEdit>("Text7");
  QCOMPARE(text7->text(), newLocal);
  QCOMPARE(text7->displayText(), newLocal);
  // A coarse bound against the whole width of the field. everyTextIsShownWhole() measures against
  // the text area proper.
  QVERIFY(QFontMetrics(text7->font()).horizontalAdvance(newLocal) < text7->width());
  // The information line shows its start, as it is read.
  const QLineEdit* text5 = Find<QLineEdit>("Text5");
  // Makes sure that the line is long enough for the next check to mean something.
  QVERIFY(text5->text().size() > 20);
  // QLineEdit::setText() leaves the cursor at the end, which scrolls a line that is too long to
  // its end. It has to be put back to the start.
  QCOMPARE(text5->cursorPosition(), 0);
}

std::pair<QImage, QImage> MainWindowTest::HomeAndEnd(QLineEdit* field) {
  // Moving the cursor to the end scrolls a text that is wider than the field, so the second
  // picture differs from the first. Afterwards the cursor returns to the start, where the window
  // puts it.
  field->setCursorPosition(0);
  const QImage home = field->grab().toImage();
  field->setCursorPosition(static_cast<int>(field->text().size()));
  const QImage end = field->grab().toImage();
  field->setCursorPosition(0);
  return {home, end};
}

// Each of the window's texts in its field: by the font's metrics against the
// field's text area, and by the field's pictures with the cursor at either
// end. PRECISLOVANIE_TEST_DEVICE_PIXEL_RATIO names the scaling the run set
// up (120 dpi is 1.25), so that a setting that did not take fails.
void MainWindowTest::everyTextIsShownWhole() {
  const QByteArray wantedRatio = qgetenv("PRECISLOVANIE_TEST_DEVICE_PIXEL_RATIO");
  if (!wantedRatio.isEmpty()) QCOMPARE(window_->devicePixelRatioF(), wantedRatio.toDouble());
  // The start focus is in Text1, whose blinking cursor would be drawn at a different place in each
  // of its two pictures.
  Find("Command1")->setFocus();
  int measured = 0;
  for (const ui::ShownText& shown : ui::EveryShownText()) {
    // data() is passed on as a C string, so the control names must end in a null, which IdOf()
    // does not ask for.
    auto* field = Find<QLineEdit>(ui::Control(shown.Field).Name.data());
    const QString text = FromUtf8(shown.Text);
    // Goes through the window, not the field, as it is the window's SetText() that also looks
    // after the tooltip.
    window_->SetText(shown.Field, shown.Text);
    QCOMPARE(field->text(), text);
    const QString where = field->objectName() + ": " + text;
    // Two independent checks follow: the computed width here and the drawn pictures below. Either
    // alone could miss an error in the other's assumptions.
    QVERIFY2(ShowsWhole(*field, text),
             qPrintable(where + QStringLiteral(" (%1 of %2 pixels)")
                                    .arg(QFontMetrics(field->font()).horizontalAdvance(text))
                                    .arg(TextAreaWidth(*field))));
    const auto [home, end] = HomeAndEnd(field);
    QVERIFY2(home == end, qPrintable(where + " scrolls"));
    QVERIFY2(field->toolTip().isEmpty(), qPrintable(where));
    ++measured;
  }
  // 46 old prefixes of three lines, the other classes, about, start texts, digits.
  QVERIFY(measured > 46 * 3 + 40);
}

void MainWindowTest::theTextsOwnInkCounts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("fits");
  // All three texts have four characters and get a field made to their own measure, so only the
  // overhang of a glyph decides. The tail of "j" reaches left of where the text starts, the hook
  // of "f" right of where its advance ends.
  QTest::newRow("digits") << "0925" << true;
  QTest::newRow("j reaches left") << "j925" << false;
  QTest::newRow("f reaches right") << "092f" << false;
}

// In a field just wide enough for the text's advance and the cursor: what
// its own glyphs draw past the advance does not fit, what the font's other
// glyphs could draw does not count.
void MainWindowTest::theTextsOwnInkCounts() {
  QFETCH(QString, text);
  QFETCH(bool, fits);
  QLineEdit field;
  field.setFont(Find("Text7")->font());
  field.setReadOnly(true);
  // The advance rounded up, plus one pixel for the cursor: an advance of 31.2 gives 32 + 1 = 33.
  const int wanted =
      static_cast<int>(std::ceil(QFontMetricsF(field.font()).horizontalAdvance(text))) + 1;
  field.resize(100, 33);
  // The first size only serves to find out how much the border and margins take. If they took 8
  // pixels, the area would be 92; for a wanted 33 the field then becomes 100 + 33 - 92 = 41 wide,
  // and 41 - 8 is 33 again.
  field.resize(100 + wanted - TextAreaWidth(field), 33);
  QCOMPARE(TextAreaWidth(field), wanted);
  QCOMPARE(ShowsWhole(field, text), fits);
}

void MainWindowTest::aResultThatDoesNotFitIsItsFieldsToolTip_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("pointSize");  // 0: the window's own font
  QTest::addColumn<bool>("fits");

  const QString poprad =
      "Miestne volania: Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec";
  // The same text twice: it fits in the window's own font and not at 14 points, so only the font
  // makes the difference.
  QTest::newRow("Text5 fits") << "Text5" << poprad << 0.0 << true;
  QTest::newRow("Text5 in a wide font") << "Text5" << poprad << 14.0 << false;
  // Eleven characters ten times over, 110 in all, too long even in the small font.
  QTest::newRow("Text3 long text")
      << "Text3" << QString("Staré UTO: ").repeated(10) << 0.0 << false;
  QTest::newRow("Text7 nine digits in a wide font") << "Text7"
                                                    << "730030001" << 30.0 << false;
  QTest::newRow("Text2 fits") << "Text2"
                              << "048" << 0.0 << true;
}

void MainWindowTest::aResultThatDoesNotFitIsItsFieldsToolTip() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(double, pointSize);
  QFETCH(bool, fits);
  auto* widget = Find<QLineEdit>(qPrintable(field));
  // The font changes before the text is set, so that the wide font is in force when the text comes
  // in.
  if (pointSize > 0) {
    QFont wide = widget->font();
    wide.setPointSizeF(pointSize);
    widget->setFont(wide);
  }
  const ui::ControlId id = IdOf(field);
  window_->SetText(id, text.toStdString());
  const auto [home, end] = HomeAndEnd(widget);
  // The pictures confirm the row's own claim first; the tooltip must then agree with what is
  // really seen. No row uses Text1, which holds the start focus, so no cursor gets into the
  // pictures.
  QCOMPARE(home == end, fits);
  QCOMPARE(widget->toolTip(), fits ? QString() : text);

  // A text that fits again takes the tooltip away.
  window_->SetText(id, "0");
  QVERIFY(widget->toolTip().isEmpty());
}

// The field's own menu, in Qt's words, translated: what a right click shows.
void MainWindowTest::contextMenuIsSlovak() {
  // A QTranslator takes itself out of the application when it is destroyed. Being local, it leaves
  // the next test with Qt's English texts.
  QTranslator qtTexts;
  QVERIFY2(InstallSlovakQtTranslation(qtTexts),
           qPrintable(QtTranslationsDirectory() + ": no qtbase_sk.qm (qt6-translations-l10n)"));
  const std::pair<const char*, QStringList> menus[] = {
      {"Text6",
       {"&Späť", "Zn&ovu", "Vys&trihnúť", "&Kopírovať", "V&ložiť", "Odstrániť", "Vybrať všetko"}},
      {"Text3", {"&Kopírovať", "Vybrať všetko"}},  // read-only
  };
  for (const auto& [name, expected] : menus) {
    // The caller owns the menu that createStandardContextMenu() returns.
    std::unique_ptr<QMenu> menu(Find<QLineEdit>(name)->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      // Qt appends the shortcut to the text after a tab, as in "&Undo" followed by Ctrl+Z. Only
      // the part before the tab is a translated word, and the shortcuts can differ between
      // platforms.
      if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
    }
    QCOMPARE(texts, expected);
    // In the window's small font, not the system's fallback.
    QCOMPARE(QFontInfo(menu->font()).family(), QFontInfo(window_->font()).family());
    QCOMPARE(menu->font().pointSizeF(), window_->font().pointSizeF());
  }
}

void MainWindowTest::withoutTheTranslationQtsTextsStayEnglish() {
  QTranslator qtTexts;
  // A folder that does not exist stands for a system without Qt's translations: the function
  // reports false, and the menu still has to work.
  QVERIFY(!InstallSlovakQtTranslation(qtTexts, QStringLiteral("/nonexistent")));
  std::unique_ptr<QMenu> menu(Find<QLineEdit>("Text6")->createStandardContextMenu());
  // Only the start is compared, as the shortcut may follow.
  QVERIFY(menu->actions().first()->text().startsWith("&Undo"));
}

void MainWindowTest::inputsTakeAtMostTheirLength_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("result");

  // One character too many is typed in each of the first three rows, and the last one is dropped:
  // Text1 holds four, Text6 seven.
  QTest::newRow("Text1 typed") << "Text1"
                               << "08140"
                               << ""
                               << "0814";
  QTest::newRow("Text6 typed") << "Text6"
                               << "12345678"
                               << ""
                               << "1234567";
  // The limit counts characters, not bytes: these letters take two bytes each in UTF-8, and still
  // seven of the eight stay.
  QTest::newRow("Text6 typed letters") << "Text6"
                                       << "ľščťžýáí"
                                       << ""
                                       << "ľščťžýá";
  QTest::newRow("Text1 pasted") << "Text1"
                                << ""
                                << "0123456789"
                                << "0123";
  QTest::newRow("Text6 pasted") << "Text6"
                                << ""
                                << "0123456789"
                                << "0123456";
  QTest::newRow("Text1 typed, pasted") << "Text1"
                                       << "08"
                                       << "1499"
                                       << "0814";
  // The paste is cut to the room left: 20 and 0019999 would make 200019999, of which the first
  // seven characters stay.
  QTest::newRow("Text6 typed, pasted") << "Text6"
                                       << "20"
                                       << "0019999"
                                       << "2000199";
  // Letters and spaces are accepted; the length is the only limit on the input.
  QTest::newRow("Text1 any characters") << "Text1"
                                        << "a b"
                                        << ""
                                        << "a b";
}

void MainWindowTest::inputsTakeAtMostTheirLength() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, pasted);
  QFETCH(QString, result);
  // Rows with nothing to type still need this call: it clears the start text and leaves the focus
  // in the field for the paste.
  Type(qPrintable(field), typed);
  if (!pasted.isEmpty()) {
    QApplication::clipboard()->setText(pasted);
    Press(Qt::Key_V, Qt::ControlModifier);
  }
  QCOMPARE(Find<QLineEdit>(qPrintable(field))->text(), result);
}

void MainWindowTest::outputsCannotBeChanged_data() {
  QTest::addColumn<QString>("field");
  for (const char* field : {"Text2", "Text3", "Text4", "Text5", "Text7"}) {
    QTest::newRow(field) << field;
  }
}

void MainWindowTest::outputsCannotBeChanged() {
  QFETCH(QString, field);
  // Converts first, because Text2 and Text7 start empty and a deletion there would go unnoticed.
  Click("Command1");
  const QStringList converted = FieldTexts();
  // Gives Ctrl+V something to insert; with an empty clipboard the paste would prove nothing.
  QApplication::clipboard()->setText("99");

  Click(qPrintable(field));
  // A read-only field still takes the focus by a click, so the keys below really reach it.
  QCOMPARE(QApplication::focusWidget()->objectName(), field);
  TypeKeys("1ž");
  Press(Qt::Key_Backspace);
  // From the start of the text, Delete has a character in front of it to remove; after that the
  // whole text is selected for the cut and the last Delete.
  Press(Qt::Key_Home);
  Press(Qt::Key_Delete);
  Press(Qt::Key_V, Qt::ControlModifier);
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_X, Qt::ControlModifier);
  Press(Qt::Key_Delete);
  // Compares all seven fields, so a key that ended up in another one is noticed too.
  QCOMPARE(FieldTexts(), converted);
}

void MainWindowTest::outputsCanBeSelectedAndCopied_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("doubleClick");  // else click and Ctrl+A
  QTest::addColumn<QString>("copied");

  // A double click selects a word, so it is used only for the fields that hold a single number.
  // The lines with several words are selected with Ctrl+A.
  QTest::newRow("Text2 double-clicked") << "Text2" << true << "037";
  QTest::newRow("Text7 double-clicked") << "Text7" << true << "0925";
  QTest::newRow("Text7") << "Text7" << false << "0925";
  QTest::newRow("Text3") << "Text3" << false << "Staré UTO: 0814 - Zlaté Moravce";
  QTest::newRow("Text4") << "Text4" << false << "Nové UTO: 037 - Nitra";
  QTest::newRow("Text5") << "Text5" << false << "Miestne volania: Nitra, Zlaté Moravce";
}

void MainWindowTest::outputsCanBeSelectedAndCopied() {
  QFETCH(QString, field);
  QFETCH(bool, doubleClick);
  QFETCH(QString, copied);
  Click("Command1");
  // The clipboard outlives the window, so a text copied by an earlier row could otherwise pass for
  // this one's.
  QApplication::clipboard()->clear();

  QWidget* widget = Find(qPrintable(field));
  if (doubleClick) {
    QTest::mouseDClick(widget, Qt::LeftButton);
  } else {
    Click(qPrintable(field));
    Press(Qt::Key_A, Qt::ControlModifier);
  }
  QCOMPARE(QApplication::focusWidget(), widget);
  Press(Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), copied);
}

void MainWindowTest::oldDistrictKeepsItsSelectionWithoutTheFocus() {
  Click("Command1");
  Click("Text3");
  Press(Qt::Key_A, Qt::ControlModifier);
  // QLineEdit normally drops its selection when a click moves the focus elsewhere; Text3 has to
  // keep it.
  Click("Text1");
  QCOMPARE(QApplication::focusWidget(), Find("Text1"));
  QCOMPARE(Find<QLineEdit>("Text3")->selectedText(), "Staré UTO: 0814 - Zlaté Moravce");

  // Coming back with the mouse puts a new cursor as usual.
  Click("Text3");
  QVERIFY(!Find<QLineEdit>("Text3")->hasSelectedText());
}

void MainWindowTest::focusStartsInTheOldPrefix() {
  QCOMPARE(QApplication::focusWidget(), Find("Text1"));
}

void MainWindowTest::tabFollowsTheTabStops_data() {
  QTest::addColumn<QString>("from");  // clicked into, or the start focus
  QTest::addColumn<bool>("back");
  QTest::addColumn<QString>("to");

  // The first five rows go round the only three tab stops, Text1, Text6 and Command1, forwards and
  // backwards.
  QTest::newRow("Text1 to Text6") << "Text1" << false << "Text6";
  QTest::newRow("Text6 to Command1") << "Text6" << false << "Command1";
  QTest::newRow("Command1 to Text1") << "Command1" << false << "Text1";
  QTest::newRow("Text1 back to Command1") << "Text1" << true << "Command1";
  QTest::newRow("Command1 back to Text6") << "Command1" << true << "Text6";
  // Controls that are no tab stops take the focus by the mouse; Tab goes on
  // to the tab stop after them in tab-index order.
  QTest::newRow("Text5 to Text1") << "Text5" << false << "Text1";
  QTest::newRow("Text3 to Text1") << "Text3" << false << "Text1";
  QTest::newRow("Text7 to Text1") << "Text7" << false << "Text1";
  QTest::newRow("Command4 to Text1") << "Command4" << false << "Text1";
}

void MainWindowTest::tabFollowsTheTabStops() {
  QFETCH(QString, from);
  QFETCH(bool, back);
  QFETCH(QString, to);
  // Rows that start in Text1 rely on the start focus. A click on a button also does the button's
  // work, which changes texts but not the focus checked here.
  if (from != "Text1") Click(qPrintable(from));
  QCOMPARE(QApplication::focusWidget()->objectName(), from);
  // Shift+Tab arrives in Qt as a key of its own, Key_Backtab, with Shift held.
  Press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void MainWindowTest::enterAndEscapeDoNothing_data() {
  QTest::addColumn<int>("tabs");
  QTest::addColumn<int>("key");
  const std::pair<const char*, int> keys[] = {
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
  // Indexed by the number of Tab presses from the start focus: 0 is Text1, 1 is Text6, 2 is
  // Command1. Three stops and three keys make nine rows, such as "Escape in Text6".
  const char* const stops[] = {"Text1", "Text6", "Command1"};
  for (int tabs = 0; tabs < 3; ++tabs) {
    for (const auto& [name, key] : keys) {
      QTest::addRow("%s in %s", name, stops[tabs]) << tabs << key;
    }
  }
}

void MainWindowTest::enterAndEscapeDoNothing() {
  QFETCH(int, tabs);
  QFETCH(int, key);
  for (int i = 0; i < tabs; ++i) Press(Qt::Key_Tab);
  QWidget* focus = QApplication::focusWidget();
  // A button pressed by the key would show up here: a conversion, for instance, fills Text2 and
  // Text7, which are empty at the start.
  const QStringList atStart = FieldTexts();
  Press(key);
  QCOMPARE(FieldTexts(), atStart);
  QCOMPARE(QApplication::focusWidget(), focus);
  QVERIFY(window_->isVisible());
}

void MainWindowTest::exitAndTheCloseBoxEndTheProgram_data() {
  QTest::addColumn<bool>("closeBox");
  QTest::newRow("exit button") << false;
  QTest::newRow("close box") << true;
}

// The program's event loop ends: the click or the close runs inside it.
void MainWindowTest::exitAndTheCloseBoxEndTheProgram() {
  QFETCH(bool, closeBox);
  // Queued before exec() is called, so it runs as soon as the loop does.
  QTimer::singleShot(0, this, [this, closeBox] {
    if (closeBox) {
      // Closes the platform window under the widget, the way the window system does for the close
      // box, rather than calling the widget's own close().
      window_->windowHandle()->close();
    } else {
      Click("Command2");
    }
  });
  // Only a safeguard against a window that does not end the loop.
  QTimer safeguard;
  safeguard.setSingleShot(true);
  // If nothing ends the loop within ten seconds, exec() returns 1 and the comparison with 0 fails,
  // instead of the run hanging.
  connect(&safeguard, &QTimer::timeout, [] { QApplication::exit(1); });
  safeguard.start(10000);
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!window_->isVisible());
}

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so the output of moc has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
