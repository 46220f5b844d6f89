// labels: gui
#include "runtime/forms.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/events.h"
#include "runtime/qt.h"
#include "support/paths.h"

namespace {

// Design text that each TestForm loads. It sets up a 200 x 100 pixel form, a label array declared
// in Index order 0, 2, 1, a borderless twip-scaled picture box holding a label with a Font block
// and doubled quotes, a text box, a disabled 20 ms timer and a hidden menu with a checked item and
// a separator. Tests compare against these exact values. The Borderless form below inserts its
// border line before the first "  ScaleMode = 3", so the form's own ScaleMode line must remain the
// first such text.
const char* kDesign = R"(
' a small window
Begin VB.Form frmTest
  Caption = "Test window"
  ScaleMode = 3
  ClientWidth = 200
  ClientHeight = 100
  BackColor = &H00112233&
  Begin VB.Label lblButton
    Index = 0
    Left = 10
    Top = 5
    Width = 20
    Height = 10
    Caption = "&Zero"
    Tag = "first"
  End
  Begin VB.Label lblButton
    Index = 2
    Left = 40
    Top = 5
    Width = 20
    Height = 10
  End
  Begin VB.Label lblButton
    Index = 1
    Left = 70
    Top = 5
    Width = 20
    Height = 10
  End
  Begin VB.PictureBox picBox
    Left = 10
    Top = 20
    Width = 100
    Height = 50
    BorderStyle = 0
    ScaleMode = 1
    Begin VB.Label lblInside
      Left = 150
      Top = 300
      Width = 300
      Height = 150
      Caption = "He said ""hi"""
      BeginProperty Font
        Name = "Arial"
        Size = 12
        Bold = -1
      EndProperty
    End
  End
  Begin VB.TextBox txtField
    Left = 10
    Top = 75
    Width = 80
    Height = 20
    Text = "12"
  End
  Begin VB.Timer tmrTick
    Interval = 20
    Enabled = 0
  End
  Begin VB.Menu mnuPop
    Caption = "Pop"
    Visible = 0
    Begin VB.Menu mnuItem
      Caption = "Item"
      Checked = -1
    End
    Begin VB.Menu mnuSep
      Caption = "-"
    End
  End
End
)";

// Each construction parses kDesign again, so every test gets a fresh form with the same controls
// and no state from other tests.
struct TestForm : vb::Form {
  TestForm() { LoadDesignText(kDesign); }
};

// Design values come back through the properties. BackColor is given as &H00112233& and read as
// 0x112233.
TEST(Forms, DesignTextMakesTheControls) {
  TestForm f;
  EXPECT_EQ(f.Caption(), "Test window");
  EXPECT_EQ(f.ScaleMode(), vb::vbPixels);
  EXPECT_FLOAT_EQ(f.ScaleWidth(), 200);
  EXPECT_FLOAT_EQ(f.ScaleHeight(), 100);
  EXPECT_EQ(f.BackColor(), 0x112233);

  // Ctl with an index picks the control array element whose Index matches, not the one at that
  // position in the design.
  auto& zero = f.Ctl<vb::Label>("lblButton", 0);
  EXPECT_EQ(zero.Caption(), "&Zero");
  // Caption keeps the ampersand as written, but the label widget shows the text with the mnemonic
  // mark removed.
  EXPECT_EQ(static_cast<QLabel*>(zero.Widget())->text(), "Zero");  // the mnemonic mark is not shown
  // Widget text conversion: a doubled ampersand shows as one, and a CR LF pair becomes a single
  // newline.
  zero.Caption("a && b\r\nc");
  EXPECT_EQ(static_cast<QLabel*>(zero.Widget())->text(), "a & b\nc");
  zero.Caption("&Zero");
  EXPECT_EQ(zero.Tag(), "first");
  EXPECT_FLOAT_EQ(zero.Left(), 10);
  EXPECT_FLOAT_EQ(zero.Width(), 20);

  // Elements in Index order, whatever the design order.
  auto arr = f.Arr<vb::Label>("lblButton");
  // Count is the number of elements, and UBound is the highest Index (2 here, from indexes 0..2).
  EXPECT_EQ(arr.Count(), 3);
  EXPECT_EQ(arr.UBound(), 2);
  std::vector<int> order;
  // Iteration follows Index order, even though the design declares Index 2 before Index 1.
  for (vb::Label* l : arr) order.push_back(l->Index());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // Element 2 has Left 40 because it was declared second, which shows that arr(2) looks up by
  // Index.
  EXPECT_FLOAT_EQ(arr(2).Left(), 40);

  // Positions inside the picture box are in its own scale (twips here).
  auto& inside = f.Ctl<vb::Label>("lblInside");
  // The design's doubled quotes inside a quoted string are read as one quote character.
  EXPECT_EQ(inside.Caption(), "He said \"hi\"");
  EXPECT_FLOAT_EQ(inside.Left(), 150);
  // The widget is placed at whole pixels, 150 / TwipsPerPixelX. At 15 twips per pixel that is x =
  // 10.
  EXPECT_EQ(inside.Widget()->x(), 150 / vb::Screen::TwipsPerPixelX());
  EXPECT_EQ(inside.Font().Name, "Arial");
  EXPECT_TRUE(inside.Font().Bold);

  EXPECT_EQ(f.Ctl<vb::TextBox>("txtField").Text(), "12");
  // Each lookup raises a runtime error in three cases: an unknown name, a control of another type
  // (picBox is not a TextBox), or an index the array lacks.
  EXPECT_THROW(f.Ctl("nothing"), vb::Error);
  EXPECT_THROW(f.Ctl<vb::TextBox>("picBox"), vb::Error);
  EXPECT_THROW(f.Arr<vb::Label>("lblButton")(5), vb::Error);
}

// Mouse and key events reach the handlers assigned to a control, and key handlers can change or
// drop the key.
TEST(Forms, ClickAndKeyPressReachTheHandlers) {
  TestForm f;
  f.Show();
  auto& lbl = f.Ctl<vb::Label>("lblButton", 1);
  int clicked = 0, formDown = 0, labelDown = 0;
  lbl.Click = [&] { ++clicked; };
  lbl.MouseDown = [&](int, int, float, float) { ++labelDown; };
  f.MouseDown = [&](int, int, float, float) { ++formDown; };
  // One click on the label raises both its MouseDown and its Click. The form's MouseDown stays
  // untouched.
  QTest::mouseClick(lbl.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(labelDown, 1);
  EXPECT_EQ(formDown, 0);  // the form hears only presses on itself
  // The point (150, 90) in the client area is clear of every control: the labels end at y = 15,
  // the picture box at x = 110 and the text box at x = 90. So this press belongs to the form.
  QTest::mouseClick(f.ClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 90));
  EXPECT_EQ(formDown, 1);
  // A disabled window hears nothing, and keeps its controls' own state.
  f.Enabled(false);
  QTest::mouseClick(lbl.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicked, 1);
  EXPECT_TRUE(lbl.Widget()->isEnabled());
  f.Enabled(true);
  QTest::mouseClick(lbl.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicked, 2);

  auto& txt = f.Ctl<vb::TextBox>("txtField");
  txt.Text("");
  // Setting KeyAscii to 0 discards the key. From "a1b2", only "12" reaches the text.
  txt.KeyPress = [](int& KeyAscii) {
    if (KeyAscii < '0' || KeyAscii > '9') KeyAscii = 0;  // digits only
  };
  txt.SetFocus();
  QTest::keyClicks(txt.Widget(), "a1b2");
  EXPECT_EQ(txt.Text(), "12");
  // A handler may type another character in place of the one pressed.
  int calls = 0;
  // Whatever value the handler leaves in KeyAscii is the character inserted. 'a' becomes 'b' and
  // 'b' becomes 'c', so "12" grows to "12bc", with one call per key.
  txt.KeyPress = [&](int& KeyAscii) {
    ++calls;
    if (KeyAscii >= 'a' && KeyAscii <= 'y') ++KeyAscii;
  };
  QTest::keyClicks(txt.Widget(), "ab");
  EXPECT_EQ(txt.Text(), "12bc");
  EXPECT_EQ(calls, 2);
  vb::Unload(f);
}

// The design leaves the timer disabled, so DoEvents before enabling it must not tick. The handler
// switches the timer off on its second tick.
TEST(Forms, TimerRunsWhileEnabled) {
  TestForm f;
  auto& t = f.Ctl<vb::TimerControl>("tmrTick");
  int ticks = 0;
  t.Timer = [&] {
    if (++ticks == 2) t.Enabled(false);
  };
  vb::DoEvents();
  EXPECT_EQ(ticks, 0);
  t.Enabled(true);
  // The wait allows up to ten seconds, so a slow machine does not fail the test before the two 20
  // ms ticks arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 10000));
  QTest::qWait(100);  // five more intervals: the timer stays off
  EXPECT_EQ(ticks, 2);
}

// LoadPicture raises vbErrInvalidPicture for a PNG. The inner catch checks the number and
// rethrows, so that EXPECT_THROW still sees the error.
TEST(Forms, PictureLoaderRefusesPng) {
  const std::string dir = testsupport::media("pictures");
  EXPECT_THROW(
      {
        try {
          vb::LoadPicture(testsupport::media("pictures/png/p1.png"));
        } catch (const vb::Error& e) {
          EXPECT_EQ(e.Number, vb::vbErrInvalidPicture);
          throw;
        }
      },
      vb::Error);
  // An empty path gives a Nothing picture, not an error.
  EXPECT_TRUE(vb::LoadPicture("").IsNothing());
}

// A BMP's size from its header, stored bottom up (a positive height) or top down (negative).
TEST(Forms, LoadPictureSizesBmpsEitherWayUp) {
  // The loop builds the same 2 x 3 24-bit BMP twice, with the height stored as 3 and as -3. Both
  // must load as 3 pixels high.
  testsupport::TempDir dir;
  for (const int32_t stored : {3, -3}) {
    std::string bmp = "BM";
    // Appends v to the file as the given number of little-endian bytes.
    auto le = [&](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) bmp += char(v >> (8 * i) & 0xFF);
    };
    // File header: total size 54 + 24 = 78 bytes, a reserved zero, and pixel data starting at
    // offset 54.
    le(54 + 3 * 8, 4), le(0, 4), le(54, 4);                        // file header
    // Info header: 40 bytes long, 2 pixels wide, the signed height under test, 1 plane, 24 bits
    // per pixel.
    le(40, 4), le(2, 4), le(uint32_t(stored), 4), le(1, 2), le(24, 2);  // 2 pixels wide, 24 bits
    // No compression, 24 bytes of image data, the horizontal and vertical resolution, and zero
    // colour counts.
    le(0, 4), le(3 * 8, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    // Each row holds 2 pixels x 3 bytes = 6 bytes, padded to 8. Three rows make the 24 bytes
    // declared above.
    bmp += std::string(3 * 8, '\x7F');  // three rows of two pixels, padded to 8 bytes
    const std::string path = testsupport::writeFile(dir.file("p.bmp"), bmp);
    const vb::StdPicture pic = vb::LoadPicture(path);
    EXPECT_EQ(pic.PixelWidth(), 2) << stored;
    EXPECT_EQ(pic.PixelHeight(), 3) << stored;
  }
}

}  // namespace

namespace {

// Twip positions become whole pixels by integer division, so values read back are rounded down to
// a multiple of TwipsPerPixelX.
TEST(Forms, ScaleModesAndTwips) {
  const int tpp = vb::Screen::TwipsPerPixelX();
  ASSERT_GT(tpp, 0);
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmScale
  ClientWidth = 3000
  ClientHeight = 1500
  Begin PictureBox picPlain
    Left = 150
    Top = 300
    Width = 600
    Height = 450
    BorderStyle = 0
  End
  Begin PictureBox picFramed
    Width = 600
    Height = 450
  End
End)");
  // The form works in twips (the default): its inner size and its controls' places.
  EXPECT_FLOAT_EQ(f.ScaleWidth(), static_cast<float>(3000 / tpp * tpp));
  // The form's inner width is 3000 twips turned into whole pixels. At 15 twips per pixel that is
  // 200 pixels and reads back as 3000. At 16 it is 187 pixels and reads back as 2992.
  auto& plain = f.Ctl<vb::PictureBox>("picPlain");
  // The widget geometry is in pixels, each twip value divided by tpp with the fraction dropped.
  EXPECT_EQ(plain.Widget()->geometry(), QRect(150 / tpp, 300 / tpp, 600 / tpp, 450 / tpp));
  EXPECT_FLOAT_EQ(plain.Left(), static_cast<float>(150 / tpp * tpp));

  // A borderless box: outer and inner size agree; in pixels the inner size is whole pixels.
  EXPECT_FLOAT_EQ(plain.Height(), plain.ScaleHeight());
  plain.ScaleMode(vb::vbPixels);
  // After the box switches to pixels, ScaleWidth is the 600-twip width as whole pixels.
  EXPECT_FLOAT_EQ(plain.ScaleWidth(), static_cast<float>(600 / tpp));
  // ScaleX converts between units without changing the box's mode: 1 pixel equals tpp twips, and
  // 1440 twips equal one inch.
  EXPECT_FLOAT_EQ(plain.ScaleX(1, vb::vbPixels, vb::vbTwips), static_cast<float>(tpp));
  EXPECT_FLOAT_EQ(plain.ScaleX(1440, vb::vbTwips, vb::vbInches), 1.0f);
  // A framed box is larger outside than inside.
  auto& framed = f.Ctl<vb::PictureBox>("picFramed");
  // The framed box has the default border, which takes room from the inside, so its outer height
  // exceeds its ScaleHeight.
  EXPECT_GT(framed.Height(), framed.ScaleHeight());

  // A user scale: ScaleWidth and ScaleHeight set the units; controls follow.
  plain.ScaleWidth(1000);
  EXPECT_EQ(plain.ScaleMode(), vb::vbUser);
  EXPECT_FLOAT_EQ(plain.ScaleWidth(), 1000);
  EXPECT_NEAR(plain.UnitsPerPixelX(), 1000.0 / plain.ClientWidget()->width(), 1e-9);

  // The form's own place and size are in twips of the screen.
  f.Move(1500.0f, 750.0f, 4500.0f, 3000.0f);
  // Move takes screen twips. A 4500-twip width becomes 4500 / tpp pixels and reads back as that
  // count times tpp.
  EXPECT_FLOAT_EQ(f.Width(), static_cast<float>(15 * 300 / tpp * tpp));
  // ScaleMode 9 is not accepted and raises a runtime error.
  EXPECT_THROW(f.ScaleMode(9), vb::Error);
}

TEST(Forms, AnAutoSizedBoxTakesTheSizeOfEachNewPicture) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmFit
  Begin PictureBox picFit
    ScaleMode = 3
    AutoSize = -1
    Width = 240
    Height = 240
  End
End)");
  auto& box = f.Ctl<vb::PictureBox>("picFit");
  box.Picture(vb::LoadPicture(testsupport::media("pictures/gif/p1.gif")));
  // With AutoSize on, the box's inner size follows each picture assigned to it, in pixels here.
  // The second picture makes it grow again.
  EXPECT_FLOAT_EQ(box.ScaleWidth(), 120);
  EXPECT_FLOAT_EQ(box.ScaleHeight(), 90);
  box.Picture(vb::LoadPicture(testsupport::media("static.gif")));
  EXPECT_FLOAT_EQ(box.ScaleWidth(), 160);
  EXPECT_FLOAT_EQ(box.ScaleHeight(), 120);
}

// Qt tells a hidden window's widgets of a new size only when it shows them; a box answers
// its new inner size (and draws at it) at once, never shown or hidden again.
TEST(Forms, AHiddenBoxAnswersItsNewSizeAtOnce) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmHidden
  ScaleMode = 3
  ClientWidth = 300
  ClientHeight = 200
  Begin PictureBox picPlain
    ScaleMode = 3
    Width = 40
    Height = 30
    BorderStyle = 0
  End
  Begin PictureBox picFramed
    ScaleMode = 3
    Width = 40
    Height = 30
  End
End)");
  // Runs the same checks on a form that was never shown, then on one that was shown and hidden
  // again.
  for (const bool shownBefore : {false, true}) {
    if (shownBefore) {
      f.Show();
      QApplication::processEvents();
      f.Hide();
    }
    for (const char* name : {"picPlain", "picFramed"}) {
      SCOPED_TRACE(std::string(name) + (shownBefore ? " after a show" : " never shown"));
      auto& box = f.Ctl<vb::PictureBox>(name);
      // The expected sizes treat a framed box as 4 pixels smaller inside than outside in each
      // direction.
      const int border = box.BorderStyle() ? 4 : 0;
      // The device context is made at the old size first, so that the checks below prove the
      // persistent image is rebuilt at the new size.
      box.hDC();  // with a device context made at the old size
      box.Width(120);
      box.Height(90);
      EXPECT_FLOAT_EQ(box.ScaleWidth(), static_cast<float>(120 - border));
      EXPECT_FLOAT_EQ(box.ScaleHeight(), static_cast<float>(90 - border));
      // The box's image must take the new inner size at once, while the window stays hidden.
      EXPECT_EQ(vb::ImageOf(box.Image()).size(), QSize(120 - border, 90 - border));
      box.Move(10, 10, 50, 20);
      EXPECT_FLOAT_EQ(box.ScaleWidth(), static_cast<float>(50 - border));
      EXPECT_FLOAT_EQ(box.ScaleHeight(), static_cast<float>(20 - border));
      EXPECT_EQ(vb::ImageOf(box.Image()).size(), QSize(50 - border, 20 - border));
      // Restores the designed 40 x 30 size, so the second round starts from the same state as the
      // first.
      box.Move(0, 0, 40, 30);
    }
  }
  vb::Unload(f);
}

TEST(Forms, PaintPictureImageAndDeviceContext) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmPaint
  ScaleMode = 3
  ClientWidth = 100
  ClientHeight = 100
  Begin PictureBox picDraw
    ScaleMode = 3
    Width = 40
    Height = 30
    BorderStyle = 0
    BackColor = &H000000FF&
  End
End)");
  // BackColor &H000000FF& holds red in its low byte, which is why unpainted pixels are expected to
  // read as RGB red.
  auto& box = f.Ctl<vb::PictureBox>("picDraw");
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  const vb::StdPicture pic = vb::PictureFromImage(blue);
  EXPECT_EQ(pic.PixelWidth(), 4);

  // Stretched to 10 x 10 at 5, 5; the rest keeps the back colour (red).
  box.PaintPicture(pic, 5, 5, 10.0f, 10.0f);
  QImage img = vb::ImageOf(box.Image());
  ASSERT_EQ(img.size(), QSize(40, 30));
  EXPECT_EQ(QColor(img.pixel(6, 6)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(14, 14)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(15, 15)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(255, 0, 0));

  // The device context draws into the same persistent image.
  const auto dc = box.hDC();
  // hDC gives a non-zero handle and returns the same one on each call, drawing into the image that
  // Image() answers.
  ASSERT_NE(dc, 0);
  EXPECT_EQ(box.hDC(), dc);
  // Cls clears the drawing back to the back colour; the picture shows again.
  box.Cls();
  // After Cls, the area painted earlier shows the back colour again.
  EXPECT_EQ(QColor(vb::ImageOf(box.Image()).pixel(6, 6)), QColor(255, 0, 0));
  box.Picture(pic);
  // Picture draws the 4 x 4 image unstretched at the origin. Pixel (1, 1) is blue, while (6, 6)
  // stays red.
  EXPECT_EQ(QColor(vb::ImageOf(box.Image()).pixel(1, 1)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(vb::ImageOf(box.Image()).pixel(6, 6)), QColor(255, 0, 0));
  // The form's own picture can be a box's image (the window skins do this).
  f.Picture(box.Image());
  EXPECT_EQ(f.Picture().PixelWidth(), 40);
  // Painting a Nothing picture raises a runtime error.
  EXPECT_THROW(box.PaintPicture(vb::StdPicture(), 0, 0), vb::Error);
}

TEST(Forms, DropsCarryFilesAndText) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmDrop
  Begin Image imgTitle
    Width = 600
    Height = 600
    OLEDropMode = 1
  End
  Begin Image imgDeaf
    Left = 900
    Width = 600
    Height = 600
  End
End)");
  f.Show();
  auto& img = f.Ctl<vb::Image>("imgTitle");
  std::vector<std::string> got;
  bool hasFiles = false, hasText = false;
  // Collects every dropped file name (Files is indexed from 1) and, when text is offered, the text
  // as well.
  img.OLEDragDrop = [&](vb::DataObject& Data, int&, int, int, float, float) {
    hasFiles = Data.GetFormat(vb::vbCFFiles);
    hasText = Data.GetFormat(vb::vbCFText);
    for (int i = 1; i <= Data.FilesCount(); ++i) got.push_back(Data.Files(i));
    if (hasText) got.push_back(Data.GetData(vb::vbCFText));
  };
  // Sends a drag-enter and then a drop to the widget. It returns whether the enter was accepted,
  // which is what decides if the control takes drops.
  auto drop = [&](QWidget* w, QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dropped);
    return accepted;
  };
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a b.gif"), QUrl::fromLocalFile("/tmp/c.avi")});
  // File URLs arrive as local paths, with spaces kept as they are.
  EXPECT_TRUE(drop(img.Widget(), files));
  EXPECT_TRUE(hasFiles);
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a b.gif", "/tmp/c.avi"}));

  got.clear();
  QMimeData text;
  text.setText("/tmp/x.gif");
  // Plain text offers no file format, so hasFiles turns false and the text itself is delivered.
  drop(img.Widget(), text);
  EXPECT_FALSE(hasFiles);
  EXPECT_TRUE(hasText);
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/x.gif"}));

  // A control without drop mode takes no drops.
  got.clear();
  auto& deaf = f.Ctl<vb::Image>("imgDeaf");
  // The deaf image gets the same handler. Only its OLEDropMode differs, so the refusal comes from
  // the mode and not from a missing handler.
  deaf.OLEDragDrop = img.OLEDragDrop;
  EXPECT_FALSE(drop(deaf.Widget(), text));
  EXPECT_TRUE(got.empty());
  vb::Unload(f);
}

TEST(Forms, PopupMenuUnderThePointer) {
  TestForm f;
  f.Show();
  auto& pop = f.Ctl<vb::Menu>("mnuPop");
  auto& item = f.Ctl<vb::Menu>("mnuItem");
  EXPECT_TRUE(f.Ctl<vb::Menu>("mnuSep").Action()->isSeparator());
  EXPECT_FALSE(pop.Visible());
  int clicks = 0;
  item.Click = [&] { ++clicks; };
  QPoint shownAt;
  // The cursor position is faked, so the popup's place can be checked against (300, 200).
  win::SetCursorPosForTests([] { return win::POINT{300, 200}; });
  // PopupMenu does not return while the popup is open. This zero-delay timer therefore runs inside
  // it: it finds the popup, triggers the item and closes the popup so PopupMenu can return.
  QTimer::singleShot(0, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    shownAt = popup->pos();
    item.Action()->trigger();
    popup->close();
  });
  f.PopupMenu(pop);
  // Clears the fake cursor position so later tests read the real one.
  win::SetCursorPosForTests({});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shownAt, QPoint(300, 200));
  // A click leaves the tick to the program.
  EXPECT_TRUE(item.Checked());
  EXPECT_TRUE(item.Action()->isChecked());
  item.Checked(false);
  EXPECT_FALSE(item.Action()->isChecked());
  item.Enabled(false);
  EXPECT_FALSE(item.Action()->isEnabled());
  vb::Unload(f);
}

TEST(Forms, ModalShowWaitsAndKeepsItsOwner) {
  TestForm owner, dialog;
  owner.Show();
  bool shownModal = false, ownerSet = false;
  // Show with vbModal returns only once the dialog is hidden. This callback checks modality and
  // the transient parent from inside that wait, then hides the dialog to end it.
  QTimer::singleShot(0, [&] {
    shownModal = dialog.Visible() && dialog.Widget()->isModal();
    ownerSet = dialog.Widget()->windowHandle()->transientParent() == owner.Widget()->windowHandle();
    dialog.Hide();
  });
  dialog.Show(vb::vbModal, &owner);
  EXPECT_TRUE(shownModal);
  EXPECT_TRUE(ownerSet);
  EXPECT_FALSE(dialog.Visible());
  // The owner given to Show is still reported after the modal show has ended.
  EXPECT_EQ(dialog.Owner(), &owner);
  vb::Unload(owner);
}

// The skinned buttons run events (DoEvents) when they are shown, and the window shows its
// children one by one from a list it took before: what the runtime keeps beside a window may go
// meanwhile (the hold on its opening place, a drag, the lock of a disabled form) and must not be
// met there after it went. The sanitizer run sees a freed object; a plain run may crash.
TEST(Forms, AWindowWhoseControlsRunEventsWhenShownSurvivesItsHelpersGoing) {
  // Borderless, as the options window: its place holds as soon as it is shown.
  struct Borderless : vb::Form {
    Borderless() {
      std::string design = kDesign;
      // Puts "BorderStyle = 0" just before the form's first ScaleMode line, which makes the form
      // itself borderless.
      design.insert(design.find("  ScaleMode = 3"), "  BorderStyle = 0\n");
      LoadDesignText(design);
    }
  };
  TestForm owner;
  Borderless options;
  owner.Show();
  // This child widget carries the event filter, so each show of the options window runs the
  // runtime's event loop partway through showing its children.
  auto* busy = new QWidget(options.ClientWidget());
  struct RunsEventsWhenShown : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Show) return false;
      // Sleeping lets the runtime's timers fall due before the DoEvents calls that follow.
      QTest::qSleep(120);  // a busy machine: the runtime's timers are due meanwhile
      for (int i = 0; i < 3; ++i) vb::DoEvents();
      ++shows;
      return false;
    }
    int shows = 0;
  } runsEvents;
  busy->installEventFilter(&runsEvents);
  for (int round = 0; round < 5; ++round) {
    options.Enabled(false);
    // The form is re-enabled 60 ms later, which lands inside the 120 ms sleep and DoEvents of the
    // show. The disabled form's lock is therefore removed while the show is still going on.
    QTimer::singleShot(60, [&] { options.Enabled(true); });  // the lock goes during the show
    options.Show(vb::vbModeless, &owner);
    EXPECT_TRUE(options.Visible());
    options.Hide();
  }
  // One Show event per round proves the child was shown in all five rounds.
  EXPECT_EQ(runsEvents.shows, 5);
  // The filter is removed before the windows are unloaded, so no event reaches the filter after
  // this test's objects begin to go.
  busy->removeEventFilter(&runsEvents);
  vb::Unload(options);
  vb::Unload(owner);
}

TEST(Forms, LoadUnloadAndTheirEvents) {
  TestForm f;
  std::vector<std::string> events;
  int cancel = 1;
  f.Load = [&] { events.push_back("Load"); };
  f.QueryUnload = [&](int& Cancel, int mode) {
    events.push_back("QueryUnload " + std::to_string(mode));
    // A non-zero Cancel keeps the form loaded. The first vb::Unload below returns false and the
    // form stays visible.
    Cancel = cancel;
  };
  f.Unload = [&](int&) { events.push_back("Unload"); };
  f.Show();
  // The second Show raises no second Load. The expected event list holds one Load per load.
  f.Show();
  EXPECT_FALSE(vb::Unload(f));  // cancelled: stays
  EXPECT_TRUE(f.Visible());
  cancel = 0;
  auto& t = f.Ctl<vb::TimerControl>("tmrTick");
  t.Enabled(true);
  EXPECT_TRUE(vb::Unload(f));
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(f.Loaded());
  // Unloading stops the timer that was enabled just before.
  EXPECT_FALSE(t.Enabled());  // a window's timers end with it
  vb::Load(f);
  // Each Unload from code reports mode 1 to QueryUnload, the cancelled one as well. Load is raised
  // again by vb::Load.
  EXPECT_EQ(events, (std::vector<std::string>{"Load", "QueryUnload 1", "QueryUnload 1", "Unload", "Load"}));
  // Forms lists only loaded forms, so it empties once f is unloaded.
  EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{&f});
  vb::Unload(f);
  EXPECT_TRUE(vb::Forms().empty());

  // Resize comes with the first show after each load, once, also at the size the window had.
  int resized = 0;
  f.Resize = [&] { ++resized; };
  for (int load = 1; load <= 2; ++load) {
    f.Show();
    QApplication::processEvents();
    f.Show();
    QApplication::processEvents();
    // Two Shows per load, with event processing after each, still give exactly one Resize per
    // load.
    EXPECT_EQ(resized, load);
    vb::Unload(f);
  }
}

TEST(Forms, KeyPreviewSeesKeysFirst) {
  TestForm f;
  f.Show();
  auto& txt = f.Ctl<vb::TextBox>("txtField");
  txt.Text("");
  txt.SetFocus();
  std::vector<std::string> seen;
  f.KeyPreview(true);
  f.KeyDown = [&](int& KeyCode, int) {
    seen.push_back("form " + std::to_string(KeyCode));
    // With KeyPreview on, the form's KeyDown runs first. Setting KeyCode to 0 stops the key there:
    // Escape (27) never reaches the text box, while A (65) does.
    if (KeyCode == vb::vbKeyEscape) KeyCode = 0;
  };
  txt.KeyDown = [&](int& KeyCode, int) { seen.push_back("text " + std::to_string(KeyCode)); };
  QTest::keyClick(txt.Widget(), Qt::Key_A);
  QTest::keyClick(txt.Widget(), Qt::Key_Escape);
  EXPECT_EQ(seen, (std::vector<std::string>{"form 65", "text 65", "form 27"}));
  EXPECT_EQ(txt.Text(), "a");
  vb::Unload(f);
}

TEST(Forms, ControlArrayElementsLoadedAtRunTime) {
  TestForm f;
  // A new element is a hidden copy of element 0. UBound becomes 7 even though indexes 3 to 6 do
  // not exist.
  auto& made = f.LoadElement("lblButton", 7);
  EXPECT_FALSE(made.Visible());
  EXPECT_EQ(f.Arr<vb::Label>("lblButton").UBound(), 7);
  EXPECT_FLOAT_EQ(made.Left(), f.Ctl("lblButton", 0).Left());  // a copy of the first element
  // Loading an index that already exists raises an error.
  EXPECT_THROW(f.LoadElement("lblButton", 7), vb::Error);
  // Elements from the design cannot be unloaded, only those loaded at run time.
  EXPECT_THROW(f.UnloadElement("lblButton", 0), vb::Error);  // made at design time
  f.UnloadElement("lblButton", 7);
  EXPECT_FALSE(f.Has("lblButton", 7));
}

TEST(Forms, DesignFileReadsPicturesBesideIt) {
  testsupport::TempDir dir;
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(img.save(QString::fromStdString(dir.file("face.bmp")), "BMP"));
  testsupport::writeFile(dir.file("frmPic.txt"), "Begin Form frmPic\r\n  Picture = \"face.bmp\"\r\n"
                                                 "  Begin Image imgFace\r\n    Picture = \"face.bmp\"\r\n  End\r\nEnd\r\n");
  // Relative Picture paths in the design file are read from the file's own directory. The Image
  // control takes the picture's 3 x 2 pixel size.
  vb::Form f(dir.file("frmPic.txt"));
  EXPECT_EQ(f.Picture().PixelWidth(), 3);
  EXPECT_EQ(f.Ctl<vb::Image>("imgFace").Widget()->size(), QSize(3, 2));
  EXPECT_THROW(vb::Form(dir.file("none.txt")), vb::Error);
  vb::Form g;
  // An unregistered control type is an error. This expects Gadget to be unknown, which holds only
  // while this test runs before RegisteredTypesComeFromTheDesignText registers it.
  EXPECT_THROW(g.LoadDesignText("Begin Form x\n Begin Gadget y\n End\nEnd\n"), vb::Error);
  // A design without its closing End is refused.
  EXPECT_THROW(g.LoadDesignText("Begin Form x\n Caption = \"a\"\n"), vb::Error);
}

TEST(Pictures, LoaderReadsBmpJpegGifIconsByContent) {
  for (const char* name : {"bmp/p1.bmp", "jpg/p1.jpg", "gif/p1.gif"}) {
    SCOPED_TRACE(name);
    const vb::StdPicture p = vb::LoadPicture(testsupport::media(std::string("pictures/") + name));
    ASSERT_FALSE(p.IsNothing());
    EXPECT_EQ(p.Type(), vb::vbPicTypeBitmap);
    // Sizes in HiMetric: 2540 per inch.
    EXPECT_EQ(p.Width(), static_cast<int32_t>(p.PixelWidth() * vb::Screen::TwipsPerPixelX() * 2540.0 / 1440.0 + 0.5));
  }
  // A cursor file loads as an icon, not a bitmap.
  const vb::StdPicture cur = vb::LoadPicture(testsupport::sourceDir() + "/converter/skin/hand.cur");
  EXPECT_EQ(cur.Type(), vb::vbPicTypeIcon);
  EXPECT_THROW(vb::LoadPicture("/nonexistent/x.bmp"), vb::Error);
  // A PNG under another name is still refused: the content decides.
  testsupport::TempDir dir;
  // The PNG bytes are saved under a .bmp name. Refusal here shows the format is taken from the
  // bytes, not from the extension.
  testsupport::writeFile(dir.file("fake.bmp"), testsupport::readFile(testsupport::media("pictures/png/p1.png")));
  EXPECT_THROW(vb::LoadPicture(dir.file("fake.bmp")), vb::Error);
}

TEST(PropertyBag, ReadsWithDefaultsAndWritesOnlyWhatDiffers) {
  vb::PropertyBag bag;
  // A key that was never written returns the default passed in.
  EXPECT_EQ(bag.ReadProperty("State", int32_t{3}), 3);
  bag.WriteProperty("State", int32_t{2}, int32_t{0});
  bag.WriteProperty("Caption", std::string("Go"), std::string(""));
  // A value equal to its default is not stored, so Same never appears.
  bag.WriteProperty("Same", int32_t{5}, int32_t{5});
  EXPECT_EQ(bag.ReadProperty("state", int32_t{0}), 2);  // keys without regard to case
  EXPECT_EQ(bag.ReadProperty("Caption", ""), "Go");
  EXPECT_FALSE(bag.Contains("Same"));
  // Writing the default again removes the stored value.
  bag.WriteProperty("State", int32_t{0}, int32_t{0});
  EXPECT_FALSE(bag.Contains("State"));

  // SetRaw stores design-file text that is parsed on read. "&H00FF8000&" reads as the number
  // 0xFF8000.
  bag.SetRaw("Color", "&H00FF8000&");
  EXPECT_EQ(bag.ReadProperty("Color", int32_t{0}), 0xFF8000);
  bag.SetRaw("Flag", "True");
  EXPECT_TRUE(bag.ReadProperty("Flag", false));
  // Text that cannot be read as a number raises vbErrTypeMismatch.
  bag.SetRaw("Bad", "abc");
  try {
    bag.ReadProperty("Bad", int32_t{0});
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number, vb::vbErrTypeMismatch);
  }

  vb::StdFont font;
  font.Name = "Arial";
  font.Size = 12;
  font.Bold = true;
  bag.WriteProperty("Font", font, vb::StdFont());
  EXPECT_EQ(bag.ReadProperty("Font", vb::StdFont()), font);

  QImage img(2, 2, QImage::Format_RGB32);
  const vb::StdPicture pic = vb::PictureFromImage(img);
  bag.WriteProperty("Picture", pic, vb::StdPicture());
  // Reading the picture back gives one that shares its data with the picture written.
  EXPECT_EQ(bag.ReadProperty("Picture", vb::StdPicture()).data(), pic.data());
  // Keys appear in the order they were first stored. State was removed by writing its default, and
  // Same was never stored.
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"Caption", "Color", "Flag", "Bad", "Font", "Picture"}));
}

TEST(Screen, TwipsAndSize) {
  const int tpp = vb::Screen::TwipsPerPixelX();
  // Twips per pixel is 1440 divided by the screen's logical dots per inch, for example 15 at 96
  // dpi.
  EXPECT_EQ(tpp, 1440 / static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
  EXPECT_FLOAT_EQ(vb::Screen::Width(), static_cast<float>(QGuiApplication::primaryScreen()->geometry().width() * tpp));
  const auto wa = vb::Screen::WorkArea();
  EXPECT_GT(wa.Right - wa.Left, 0);
}

}  // namespace

namespace {

// A control type brought by another library, with a widget of its own.
class Gadget : public vb::Control {
 public:
  // The runtime gives the factory a site holding the parent widget and the control's design
  // properties. Shade defaults to 0 when the design omits it.
  explicit Gadget(const vb::ControlSite& site) : vb::Control(new QWidget(site.parentWidget)) {
    Shade = site.design.ReadProperty("Shade", int32_t{0});
  }
  int32_t Shade;
};

TEST(Forms, RegisteredTypesComeFromTheDesignText) {
  EXPECT_FALSE(vb::IsControlTypeRegistered("Gadget"));
  // The factory makes the control for each design block of this type. The lookup ignores case, as
  // the "gadget" check shows.
  vb::RegisterControlType("Gadget", [](const vb::ControlSite& site) { return std::make_unique<Gadget>(site); });
  EXPECT_TRUE(vb::IsControlTypeRegistered("gadget"));
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmG
  ScaleMode = 3
  ClientWidth = 100
  ClientHeight = 100
  Begin Gadget gdg
    Index = 3
    Left = 12
    Top = 7
    Width = 30
    Height = 20
    Shade = 5
    Tag = "g"
    ToolTipText = "tip"
  End
End)");
  f.Show();
  auto& g = f.Ctl<Gadget>("gdg", 3);
  EXPECT_EQ(g.Shade, 5);
  // The form works in pixels, so the designed place and size go to the widget unchanged.
  EXPECT_EQ(g.Widget()->geometry(), QRect(12, 7, 30, 20));
  // Index, Tag, ToolTipText and the mouse events are handled by the runtime for any registered
  // control. Gadget reads only Shade itself.
  EXPECT_EQ(g.Tag(), "g");
  EXPECT_EQ(g.Widget()->toolTip(), "tip");
  // ControlOf maps the widget back to the control that owns it.
  EXPECT_EQ(vb::ControlOf(g.Widget()), &g);
  float x = -1, y = -1;
  int button = 0;
  g.MouseDown = [&](int Button, int, float X, float Y) { button = Button, x = X, y = Y; };
  QTest::mousePress(g.Widget(), Qt::RightButton, Qt::NoModifier, QPoint(4, 6));
  EXPECT_EQ(button, vb::vbRightButton);
  // Mouse coordinates are given in the container's units, which are pixels on this form.
  EXPECT_FLOAT_EQ(x, 4);  // the container's units (pixels here)
  EXPECT_FLOAT_EQ(y, 6);
  EXPECT_NE(g.hWnd(), 0);
  vb::Unload(f);
}

}  // namespace

namespace {

TEST(Forms, AutomaticDragReportsOverEnterAndLeave) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmD
  ScaleMode = 3
  ClientWidth = 200
  ClientHeight = 100
  Begin Label lblSource
    Width = 50
    Height = 50
    DragMode = 1
  End
  Begin Label lblOther
    Left = 100
    Width = 50
    Height = 50
  End
End)");
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Widget()));
  auto& src = f.Ctl<vb::Label>("lblSource");
  auto& other = f.Ctl<vb::Label>("lblOther");
  std::vector<std::string> seen;
  auto note = [&](const char* who) {
    // Each handler records its tag, the source control's name, X and Y as whole numbers, and the
    // State it was given.
    return [&seen, who](vb::Control& Source, float X, float Y, int State) {
      seen.push_back(std::string(who) + " " + Source.Name() + " " + std::to_string(static_cast<int>(X)) + "," +
                     std::to_string(static_cast<int>(Y)) + " " + std::to_string(State));
    };
  };
  src.DragOver = note("src");
  other.DragOver = note("other");
  other.DragDrop = note("drop");
  const int t = vb::Screen::TwipsPerPixelX();
  QTest::mousePress(src.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // Every move and the release are sent to the source widget, the one that took the press. The
  // position is taken over the target widget and mapped back to the source.
  auto moveTo = [&](QWidget* w, QPoint at, bool release) {
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent e(release ? QEvent::MouseButtonRelease : QEvent::MouseMove, src.Widget()->mapFromGlobal(global),
                  global, Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(src.Widget(), &e);
  };
  moveTo(other.Widget(), QPoint(2, 3), false);
  moveTo(other.Widget(), QPoint(4, 3), true);
  const std::string x2 = std::to_string(2 * t), x4 = std::to_string(4 * t), y = std::to_string(3 * t);
  // The press starts the drag over the source itself, with State 0. Moving onto lblOther gives the
  // source State 1 at 102 = 100 (lblOther's Left) + 2, and lblOther State 0. The release drops on
  // lblOther. Every coordinate is the pixel offset times the twips per pixel.
  EXPECT_EQ(seen, (std::vector<std::string>{"src lblSource " + std::to_string(10 * t) + "," + std::to_string(10 * t) + " 0",
                                            "src lblSource " + std::to_string(102 * t) + "," + y + " 1",
                                            "other lblSource " + x2 + "," + y + " 0",
                                            "drop lblSource " + x4 + "," + y + " 2"}));
  vb::Unload(f);
}

}  // namespace

namespace {

TEST(Forms, WindowlessControlsKeepFractionsOfAPixel) {
  const int t = vb::Screen::TwipsPerPixelY();
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmM
  Begin Label lblMarquee
    Top = 1500
    Width = 1500
    Height = 300
    AutoSize = -1
    Caption = "Loading"
  End
  Begin PictureBox picBox
    Top = 1500
    Width = 1500
    Height = 300
  End
End)");
  auto& lbl = f.Ctl<vb::Label>("lblMarquee");
  auto& box = f.Ctl<vb::PictureBox>("picBox");
  // Moves each control up one twip per step, tpp steps in all, for a total of one pixel.
  for (int i = 0; i < t; ++i) {
    lbl.Top(lbl.Top() - 1);  // one twip at a time, as a marquee scrolls
    box.Top(box.Top() - 1);
  }
  EXPECT_FLOAT_EQ(lbl.Top(), static_cast<float>(1500 - t));
  // The label keeps the exact 1500 - t twips while its widget moves one pixel up. At 15 twips per
  // pixel that is y = 99.
  EXPECT_EQ(lbl.Widget()->y(), 1500 / t - 1);
  // The picture box is a window placed in whole pixels. Each one-twip step is lost, and its Top
  // reads 1500 again.
  EXPECT_FLOAT_EQ(box.Top(), 1500.0f);  // a window snaps back to its whole pixel each time
}

}  // namespace

namespace {

TEST(Forms, WhatTheWindowShows) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmLook
  ScaleMode = 3
  ClientWidth = 120
  ClientHeight = 60
  BackColor = &H000000FF&
  Begin Label lblClear
    Width = 40
    Height = 20
    BackStyle = 0
  End
  Begin Label lblSolid
    Left = 50
    Width = 40
    Height = 20
    BackColor = &H0000FF00&
  End
  Begin Menu mnuFile
    Caption = "&File"
    Begin Menu mnuOpen
      Caption = "&Open"
    End
  End
End)");
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Widget()));
  // The menu bar sits above the inner area, which keeps its designed size.
  EXPECT_FLOAT_EQ(f.ScaleHeight(), 60);
  // The menu bar adds to the outer height, while ScaleHeight keeps the designed 60 pixels.
  EXPECT_GT(f.Height(), static_cast<float>(60 * vb::Screen::TwipsPerPixelY()));
  const QImage shot = f.ClientWidget()->grab().toImage();
  // BackStyle 0 makes the label transparent, so the form's red back colour shows through it.
  EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(255, 0, 0));   // through the clear label
  // BackColor &H0000FF00& holds green in the middle byte, so the solid label reads as green.
  EXPECT_EQ(QColor(shot.pixel(55, 15)), QColor(0, 255, 0));  // the solid label's own colour
  EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(255, 0, 0));

  // Hiding the only menu of the bar gives its room back to the window.
  const float withBar = f.Height();
  // Hiding the bar's only menu shrinks the outer height, and the inner height stays at 60.
  f.Ctl<vb::Menu>("mnuFile").Visible(false);
  EXPECT_LT(f.Height(), withBar);
  EXPECT_FLOAT_EQ(f.ScaleHeight(), 60);

  int resized = 0;
  f.Resize = [&] { ++resized; };
  f.Width(f.Width() + 150);
  QApplication::processEvents();
  EXPECT_GE(resized, 1);
  vb::Unload(f);
}

}  // namespace

namespace {

TEST(Forms, FocusMovesBetweenFields) {
  vb::Form f;
  f.LoadDesignText(R"(Begin Form frmF
  Begin TextBox txtA
    Width = 900
    Height = 300
  End
  Begin TextBox txtB
    Top = 400
    Width = 900
    Height = 300
  End
  Begin Label lblLink
    Top = 800
    Width = 900
    Height = 300
    MousePointer = 99
    MouseIcon = ")" + testsupport::sourceDir() + R"(/converter/skin/hand.cur"
  End
End)");
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Widget()));
  f.Widget()->activateWindow();
  auto& a = f.Ctl<vb::TextBox>("txtA");
  auto& b = f.Ctl<vb::TextBox>("txtB");
  std::vector<std::string> seen;
  a.GotFocus = [&] { seen.push_back("a got"); };
  a.LostFocus = [&] { seen.push_back("a lost"); };
  b.GotFocus = [&] { seen.push_back("b got"); };
  // txtA already has the focus from the show, so this SetFocus raises no event. The recorded list
  // starts with the move to txtB.
  a.SetFocus();  // the first field has the focus from the show
  b.SetFocus();
  a.SetFocus();
  // txtB has no LostFocus handler, so leaving it adds nothing before "a got".
  EXPECT_EQ(seen, (std::vector<std::string>{"a lost", "b got", "a got"}));

  // A custom pointer takes the picture with its hot spot.
  auto& link = f.Ctl<vb::Label>("lblLink");
  // MousePointer 99 together with MouseIcon gives a bitmap cursor made from the .cur file.
  EXPECT_EQ(link.MousePointer(), vb::vbCustom);
  EXPECT_EQ(link.Widget()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_FALSE(link.Widget()->cursor().pixmap().isNull());
  vb::Unload(f);
}

}  // namespace

namespace {

TEST(Forms, LoadedAgainAfterAnUnloadItStartsAsDesigned) {
  TestForm f;
  vb::Load(f);
  auto& item = f.Ctl<vb::Menu>("mnuItem");
  auto& zero = f.Ctl<vb::Label>("lblButton", 0);
  auto& tick = f.Ctl<vb::TimerControl>("tmrTick");
  // These changes cover a menu, a label, the text, the timer and a run-time array element. After
  // Unload and Load, every one of them must be back to the design's value.
  item.Checked(false);
  item.Caption("Changed");
  zero.Caption("Changed");
  zero.Tag("run");
  zero.Visible(false);
  f.Ctl<vb::TextBox>("txtField").Text("typed");
  tick.Enabled(true);
  tick.Interval(500);
  f.LoadElement("lblButton", 9);
  vb::Unload(f);
  // Unloading stops the timer.
  EXPECT_FALSE(tick.Enabled());
  vb::Load(f);
  // The references taken before the unload still work after the new Load and show the designed
  // values again.
  EXPECT_TRUE(item.Checked());
  EXPECT_EQ(item.Caption(), "Item");
  EXPECT_EQ(zero.Caption(), "&Zero");
  EXPECT_EQ(zero.Tag(), "first");
  EXPECT_TRUE(zero.Visible());
  EXPECT_EQ(f.Ctl<vb::TextBox>("txtField").Text(), "12");
  EXPECT_FALSE(tick.Enabled());  // as designed
  EXPECT_EQ(tick.Interval(), 20);
  // Elements loaded at run time do not survive an unload and reload.
  EXPECT_FALSE(f.Has("lblButton", 9));
  vb::Unload(f);
}

}  // namespace
