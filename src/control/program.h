// Start-up, the control loop and shutdown.
#pragma once

namespace tavelin {

// Runs the whole program on the installed console devices and platform:
// the start-up checks, the companion run, the first screen, the screens in
// turn, and shutdown. Returns the exit status: 0 after shutdown, 1 when a
// start-up check refused the start.
int tavelin_main();

// The first screen: the brand columns on a cleared cyan screen.
void ilk_ekran();

// Clears the screen, runs the closing companion screen.
void kapanis();

// A companion run: the viewer tav2.dat on the given data file, waited for.
void yardimci_calistir(const char* veri_dosyasi);

}  // namespace tavelin
