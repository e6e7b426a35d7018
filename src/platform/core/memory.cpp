// farcoreleft: what the process could still allocate. The host's available memory, lowered
// to what the address-space and data-size limits still leave when those are set.
#include "platform/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/backend.h"

namespace {

// Reads one "Key:   123 kB" line of a /proc file as bytes. False when the file or the key
// is missing.
bool proc_kb_field(const char* file, const char* key, uint64_t* bytes) {
  FILE* f = std::fopen(file, "re");
  if (!f) return false;
  char line[256];
  size_t key_len = std::strlen(key);
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb;
    if (std::strncmp(line, key, key_len) == 0 && line[key_len] == ':' &&
        std::sscanf(line + key_len + 1, "%llu", &kb) == 1) {
      *bytes = kb * 1024;
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}

uint64_t host_available() {
  uint64_t bytes;
  if (proc_kb_field("/proc/meminfo", "MemAvailable", &bytes)) return bytes;
  // No /proc (or a kernel without the field): free physical pages are the nearest figure.
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  return 0;
}

// What a limit still leaves: the limit less what the process already uses of it. When the
// use cannot be read the limit itself is the best bound there is.
uint64_t room_under(int resource, const char* use_key, uint64_t room) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return room;
  uint64_t used = 0;
  proc_kb_field("/proc/self/status", use_key, &used);
  uint64_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
  return std::min(room, left);
}

}  // namespace

uint32_t farcoreleft() {
  uint32_t scripted;
  if (backend_free_memory(&scripted)) return scripted;
  uint64_t room = host_available();
  room = room_under(RLIMIT_AS, "VmSize", room);
  // Since Linux 4.7 the data limit counts the private writable mappings, which VmData sums.
  room = room_under(RLIMIT_DATA, "VmData", room);
  return static_cast<uint32_t>(std::min<uint64_t>(room, 4294967295u));
}
