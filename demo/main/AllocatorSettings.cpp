// The allocator's settings for the demonstration programs, read when
// jemalloc starts; MALLOC_CONF in the environment still overrides them.
// One arena and shorter per-thread caches: fewer fresh pages are touched
// before the first page is served, at the same cost per request.
#include <jemalloc/jemalloc.h>

const char* malloc_conf = "narenas:1,lg_tcache_nslots_mul:-2";
