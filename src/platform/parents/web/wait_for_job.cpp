#include <cstdio>

#include "platform/core/backend.h"
#include "platform/parents/web/page_jobs.h"
#include "platform/web/page.h"

bool wait_for_job(char* text, size_t size) {
  int state;
  // The page wakes the program when the job ends; events that come meanwhile are queued
  // as at any other wait.
  while ((state = web_corner_job()) == 0) {
    web_wait(-1);
    backend_pump();
  }
  web_corner_job_text(text, int(size));
  return state == 1;
}
