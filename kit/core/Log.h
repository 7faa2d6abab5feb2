// The data core's log callback and its internal formatter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

typedef void (*VASK_LogFunction)(int32_t level, void* context, const char* text);

// A log function with its context; an empty function silences the writer.
struct VASK_LogCallback {
  VASK_LogFunction function;
  void* context;
};

enum : int32_t { VASK_LOG_ERROR = 0, VASK_LOG_WARNING = 1, VASK_LOG_INFO = 2, VASK_LOG_VERBOSE = 3 };

// Replaces the data core's process-wide callback; a null function silences it.
void VASK_XML_SetLogCallback(VASK_LogFunction function, void* context);

// Internal: true when a data-core log function is set.
bool vask_log_enabled();
// Internal: formats into a 512-byte buffer (cut without splitting a UTF-8
// sequence) and hands it to the data core's callback when one is set.
void vask_log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Internal: the same for any callback (the HTTP layer has its own).
void vask_log_to(const VASK_LogCallback* callback, int32_t level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Internal: the length of text[0, length) cut back so that no UTF-8 sequence is split.
size_t vask_utf8_cut(const char* text, size_t length);
// Internal: copies text into a caller's buffer: at most size-1 bytes, cut at a
// character boundary, NUL-terminated. Nothing when buffer is null or size 0.
void vask_copy_message(char* buffer, size_t size, const char* text);
