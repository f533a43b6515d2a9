// Whether a QLineEdit shows a text whole: the text fits the area in which the
// field lays it out, so it does not scroll wherever the cursor stands.
#pragma once

class QLineEdit;
class QString;

// The width of that area: the contents rectangle as the field's style gives
// it, less the text margins and the 2 pixels QLineEdit keeps free on either
// side.
int TextAreaWidth(const QLineEdit& field);

// The text's advance and the ink of its glyphs past it on either side, and a
// pixel for the cursor. QLineEdit scrolls by the advance alone and clips ink
// that reaches past the text area's margins.
bool ShowsWhole(const QLineEdit& field, const QString& text);
