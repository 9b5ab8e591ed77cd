#pragma once
#include <QStringView>

// Whether a text shows nothing: every code point is white space, a format character (Cf),
// default-ignorable (Unicode DerivedCoreProperties) or the blank Braille pattern U+2800.
// An empty text is blank.
bool isBlankText(QStringView text);
