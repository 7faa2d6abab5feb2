# Writes the Omra catalogue's text into a C++ source file, so that the
# simulated router carries the schemas it checks with it.
file(READ "${INPUT}" text)
string(FIND "${text}" ")catalogue\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.new" "// Generated from the Omra catalogue's data file; do not edit.
namespace sim::router {
const char* EmbeddedCatalogueText() {
  return R\"catalogue(${text})catalogue\";
}
}  // namespace sim::router
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
