// STAND-IN for the movie display's TV-output calls that the video-on-screen work builds: the
// paused picture laid out again for the other screen, and the video window's size given to the
// display for the screen in use. Delete this file and video_display.cpp when those arrive.

#pragma once

// Lays the paused picture out again for the screen the TV output switch leaves in use.
void TVoutVideoPause();
// Gives the display the video window's size for the current screen (LCD or TV).
void IG_VideoWindowSetSizeInfo();
