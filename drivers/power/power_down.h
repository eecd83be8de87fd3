// The chip's power-down for sleep: quiet the interrupt controller and the pins, put the SDRAM
// into self-refresh, stop the clocks until a wake-up source requests, and bring everything
// back as it was.

#pragma once

// Returns after the wake-up with every interrupt enable, pin and module clock restored.
void PowerDownDM340();

// The part that runs while the SDRAM cannot be used; only PowerDownDM340 calls it. On the
// phone it is copied to internal RAM (address 0x40) and runs from there; this host cannot run
// code from the internal RAM it models, and its SDRAM never forgets, so it runs where it is.
void Sleep_iram();

// What runs after the wake-up, installed by the start-up: the short-sound player's stop (its
// audio serial port interrupt may be left pending across the sleep). Null runs nothing.
void PowerDown_InstallAfterWakeUp(void (*after_wake_up)());
