// Starting the installed program from a small executable beside it: the
// `tavelin` command and the serving account's login program. Neither
// creates a process: they change directory and replace themselves with the
// program, so a limit on processes that lets the program run lets them run.
#pragma once

namespace tavelin {

// Where the program and its companion files lie, each relative to the
// directory of the running executable (as the kernel has it, links
// resolved), and the same places as installed, for when that directory
// cannot be read.
struct InstalledPlaces {
  const char* program_from_here;
  const char* companions_from_here;
  const char* installed_program;
  const char* installed_companions;
};

// Changes to the companions' directory and executes the program with `argv`
// (argv[0] included) and the environment `envp`. Returns only when that
// fails, after one line on standard error that says why.
void start_program(const InstalledPlaces& places, char* const argv[], char* const envp[]);

}  // namespace tavelin
