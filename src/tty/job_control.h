// Whether a job-control shell holds this program's process group: only then
// can a stopped program be continued.
#pragma once

namespace tavelin {

// True when the process group is not orphaned: this process, or one of its
// ancestors inside the same group, has its parent in another group of the
// same session (the shell that started the job). In an orphaned group the
// kernel drops job-control stops, and nothing would continue a program that
// stopped some other way.
bool job_control_around();

// What Ctrl-C does where the terminal sends signals: an interrupt to the
// foreground job of the terminal `tty_fd` (this program, a companion and the
// program that runs it alike). False when there is no foreground job to
// signal.
bool interrupt_foreground_job(int tty_fd);

}  // namespace tavelin
