// Whether a QLineEdit shows a text whole: the text fits the area in which the
// field lays it out, so it does not scroll wherever the cursor stands.
#pragma once

class QLineEdit;
class QString;

// The width of that area: the contents rectangle as the field's style gives
// it, less the text margins and the 2 pixels QLineEdit keeps free on either
// side.
int TextAreaWidth(const QLineEdit& field);

// As QLineEdit decides when it paints: the text's advance, a pixel for the
// cursor and the font's deepest overhangs on either side.
bool ShowsWhole(const QLineEdit& field, const QString& text);
