/* SPDX-License-Identifier: MIT */
/* The time from starting a program to its end, for two programs that take
 * turns: RUNS rounds, each starting both (first one, then the other, the
 * order swapped every round), timed around posix_spawn and waitpid. Prints
 * each one's median in milliseconds and the first one's ratio to the second.
 * Usage: bench_start_time RUNS FIRST [ARGS...] -- SECOND [ARGS...] */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* Seconds from the start to the end of `argv`, or -1 when it would not start. */
static double TimeRun(char** argv, int* status) {
  pid_t pid;
  const double start = Now();
  if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) != 0) return -1;
  if (waitpid(pid, status, 0) != pid) return -1;
  return Now() - start;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  int split = 0;
  for (int i = 2; i < argc; ++i)
    if (strcmp(argv[i], "--") == 0) split = i;
  const int runs = argc > 1 ? atoi(argv[1]) : 0;
  if (runs < 1 || split < 3 || split + 1 >= argc) {
    fprintf(stderr, "usage: bench_start_time RUNS FIRST [ARGS...] -- SECOND [ARGS...]\n");
    return 2;
  }
  argv[split] = NULL;
  char** programs[2] = {argv + 2, argv + split + 1};
  double* seconds[2] = {malloc(runs * sizeof(double)), malloc(runs * sizeof(double))};
  int first_status[2] = {0, 0};
  if (seconds[0] == NULL || seconds[1] == NULL) return 1;
  for (int round = 0; round < runs; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const int p = (round + turn) % 2;
      int status = 0;
      seconds[p][round] = TimeRun(programs[p], &status);
      if (seconds[p][round] < 0) {
        fprintf(stderr, "bench_start_time: cannot run %s\n", programs[p][0]);
        return 1;
      }
      if (round == 0) first_status[p] = status;
    }
  }
  double median[2];
  for (int p = 0; p < 2; ++p) {
    qsort(seconds[p], runs, sizeof(double), Compare);
    median[p] =
        runs % 2 ? seconds[p][runs / 2] : (seconds[p][runs / 2 - 1] + seconds[p][runs / 2]) / 2;
    printf("%-40s %8.3f ms  (exit status %d)\n", programs[p][0], median[p] * 1e3,
           WIFEXITED(first_status[p]) ? WEXITSTATUS(first_status[p]) : -1);
  }
  printf("ratio %.2f\n", median[0] / median[1]);
  free(seconds[0]);
  free(seconds[1]);
  return 0;
}
