// The data core's allocation functions, with a test hook that makes
// allocations fail, to reach the out-of-memory paths.
#pragma once

#include <cstddef>

void* vask_malloc(size_t size);
void* vask_realloc(void* block, size_t size);
void vask_free(void* block);
char* vask_strndup(const char* text, size_t length);

// Test hook: the next `count` allocations succeed, every later one fails;
// a negative count (the default) lets every allocation succeed.
void VASK_Test_FailAllocationsAfter(long count);
