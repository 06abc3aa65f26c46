// Served over ssh, every visitor's program runs as the same account. A
// process of that account may trace another of it, or read its memory, its
// open files and its environment (the visitor's address in SSH_CLIENT)
// through /proc, unless the process is made non-dumpable: then only root
// may. It also leaves no core file.
#pragma once

namespace tavelin {

// Makes this process non-dumpable; done first thing at start. A new program
// started by exec is dumpable again, so each program does it for itself.
void keep_process_private();

}  // namespace tavelin
