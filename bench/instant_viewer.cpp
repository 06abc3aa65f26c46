// The bench's stand-in for the companion viewer when only start-up is timed:
// a program that ends at once, with nothing of its own to set up (true(1)
// would load the locale first), so what is timed is TAVELIN's start-up and
// one process start.
int main() {
  return 0;
}
