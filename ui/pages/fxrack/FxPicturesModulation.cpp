// The pictures of the modulation and stereo effects.

#include "ui/pages/fxrack/FxPictureKit.h"

namespace brevalon::fxpictures::painters
{
void rotary (const Scene&) {}
void chorus (const Scene&) {}
void flanger (const Scene&) {}
void phaser (const Scene&) {}
void stereo (const Scene&) {}
void ring (const Scene&) {}
void drift (const Scene&) {}
} // namespace brevalon::fxpictures::painters
