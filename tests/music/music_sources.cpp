// The music generator belongs to the asset tool, which is an executable; its sources are compiled
// into this test program here so the tests can call the renderer directly. The encoder is left out:
// the test programs do not link libvorbis itself, so the byte-for-byte check runs the asset tool.
// A new source file of the generator belongs in this list too.
#include "tools/assetgen/music/dsp.cpp"
#include "tools/assetgen/music/instruments.cpp"
#include "tools/assetgen/music/mixer.cpp"
#include "tools/assetgen/music/reverb.cpp"
#include "tools/assetgen/music/score.cpp"
#include "tools/assetgen/music/stereo_buffer.cpp"
