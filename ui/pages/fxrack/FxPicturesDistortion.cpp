// The pictures of the distortion and dynamics effects.

#include "ui/pages/fxrack/FxPictureKit.h"

namespace brevalon::fxpictures::painters
{
void drive (const Scene&) {}
void ruin (const Scene&) {}
void exciter (const Scene&) {}
void crush (const Scene&) {}
void squash (const Scene&) {}
void punch (const Scene&) {}
} // namespace brevalon::fxpictures::painters
