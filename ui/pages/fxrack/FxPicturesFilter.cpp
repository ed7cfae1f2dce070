// The pictures of the filter, pitch and per-note effects.

#include "ui/pages/fxrack/FxPictureKit.h"

namespace brevalon::fxpictures::painters
{
void eq (const Scene&) {}
void filter (const Scene&) {}
void reson (const Scene&) {}
void vowel (const Scene&) {}
void pitch (const Scene&) {}
void shift (const Scene&) {}
void string (const Scene&) {}
void sub (const Scene&) {}
} // namespace brevalon::fxpictures::painters
