// The installed `tavelin` command: the program, started in the directory
// of its companion files, with the arguments and environment it was given.
#include <unistd.h>

#include "launcher/start_program.h"

#if !defined(TAVELIN_PROGRAM_FROM_HERE) || !defined(TAVELIN_COMPANIONS_FROM_HERE) || \
    !defined(TAVELIN_INSTALLED_PROGRAM) || !defined(TAVELIN_INSTALLED_COMPANIONS)
#error "the installed places must be given"
#endif

int main(int argc, char** argv) {
  // The program names itself by argv[0] in its messages, whatever the
  // command was called through.
  static char name[] = "tavelin";
  char* no_arguments[] = {name, nullptr};
  char** args = argc > 0 ? argv : no_arguments;
  args[0] = name;
  const tavelin::InstalledPlaces places{TAVELIN_PROGRAM_FROM_HERE, TAVELIN_COMPANIONS_FROM_HERE,
                                        TAVELIN_INSTALLED_PROGRAM, TAVELIN_INSTALLED_COMPANIONS};
  tavelin::start_program(places, args, environ);
  return 1;
}
