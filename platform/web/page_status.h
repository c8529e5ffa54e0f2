#pragma once
// What the intro tells the page around it (web/index.html), which shows it and keeps it in
// window.intro: the state, the frames run so far, whether sound plays, and for a failure its one
// line. Reported through Module.introStatus(state, frame, sound, error). And what it asks of the
// page's audio context.
#include <cstdint>
#include <string>

enum class PageState { Playing, Ended, Captured, Error };

// Frames run so far, reported with every state.
void SetPageFrame(int64_t frame);
// Reports the state. Sound is "playing" while the browser runs the audio device's context (it may
// hold it until the page is used) and the intro is playing, otherwise "silent".
void ReportPageState(PageState state, const std::string& error = "");
// Whether the browser runs the audio device's context. The open device keeps it in the page as
// Module.introAudio = {id, context, ready}, with `ready` once the device can play.
bool PageAudioRunning();
// Asks the browser to run that context. A context made before the user's first gesture waits
// suspended, and the browser lets it run only from inside a gesture: call this there.
void ResumePageAudio();
