// The data core's allocation functions, with test hooks that make
// allocations fail, to reach the out-of-memory paths, and that show each
// block as it is given back, to check that secrets are wiped first.
#pragma once

#include <cstddef>

void* vask_malloc(size_t size);
void* vask_realloc(void* block, size_t size);
void vask_free(void* block);
char* vask_strndup(const char* text, size_t length);

// Overwrites the bytes with zeros; the compiler may not drop it.
void vask_wipe(void* block, size_t size);
// Wipes a NUL-terminated text (null allowed), then frees it.
void vask_free_text_wiped(char* text);

// Test hook: the next `count` allocations succeed, every later one fails;
// a negative count (the default) lets every allocation succeed.
void VASK_Test_FailAllocationsAfter(long count);

// Test hook: while set, the watcher sees every block that vask_free or
// vask_realloc is about to give back (its bytes still readable); null unsets it.
typedef void (*VASK_Test_FreeWatcher)(const void* block, void* context);
void VASK_Test_WatchFrees(VASK_Test_FreeWatcher watcher, void* context);
