// A tiny library for the dynamic-library tests to load.
extern "C" int tcs_sample_answer() { return 42; }
