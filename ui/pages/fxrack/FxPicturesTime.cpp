// The pictures of the time, space and spectral effects.

#include "ui/pages/fxrack/FxPictureKit.h"

namespace brevalon::fxpictures::painters
{
void delay (const Scene&) {}
void space (const Scene&, bool) {}
void spectral (const Scene&) {}
} // namespace brevalon::fxpictures::painters
