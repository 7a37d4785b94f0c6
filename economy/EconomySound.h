#pragma once
// Sounds of the economy panels: effects at volume 1, gated by "bSound" unless
// a handler plays regardless.

namespace economy {

// GameHelperData "bSound".
bool SoundOn();
// Effects volume 1, then the effect, when "bSound" is set.
void PlaySound(const char* file);
// Effects volume 1, then the effect, whatever "bSound" says.
void PlaySoundAlways(const char* file);

}  // namespace economy
